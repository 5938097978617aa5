#pragma once

#include <cstdint>

// The machine-wide settings the renderer's driver loader reads and writes, kept in a small
// store of this process: the save-and-restore logic runs as written, and nothing outside the
// process changes. Keys are compared without regard to case, value names too.

// False when the key or the value does not exist.
bool RegistryReadDword(const char* key, const char* value, uint32_t* out);
// Creates the key and the value when missing.
void RegistryWriteDword(const char* key, const char* value, uint32_t data);
bool RegistryValueExists(const char* key, const char* value);
// Forgets every key (tests start from an empty store).
void RegistryClear();
