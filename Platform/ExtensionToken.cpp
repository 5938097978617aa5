/*
 * Finds a name in a space-separated list, rejecting hits inside longer words.
 */
#include "Platform/ExtensionToken.h"

#include <cstring>

bool HasExtensionToken(const char* list, const char* name) {
  if (list == nullptr || name[0] == '\0') return false;
  size_t length = strlen(name);
  // After a rejected hit the search goes on one byte further.
  for (const char* at = strstr(list, name); at != nullptr; at = strstr(at + 1, name)) {
    bool starts = at == list || at[-1] == ' ';
    bool ends = at[length] == '\0' || at[length] == ' ';
    if (starts && ends) return true;
  }
  return false;
}
