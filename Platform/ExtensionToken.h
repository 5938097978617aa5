#pragma once

// True when name is one whole word of a space-separated extension list such as
// glGetString(GL_EXTENSIONS) gives; false for a null list or an empty name.
bool HasExtensionToken(const char* list, const char* name);
