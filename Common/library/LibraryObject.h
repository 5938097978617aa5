#pragma once

#include <new>

#include "Common/ModuleImport.h"
#include "Common/Report.h"

// The one object a loaded library makes for the program, behind its Create and Delete exports.

// What the exports report, in the library's words: its source path, the report of a second
// Create, the fatal text of a failed allocation, and the assertions of Delete that the object
// exists and is the one it was given.
struct LibraryObjectTexts {
  const char* path;
  const char* onlyOne;
  const char* noMemory;
  const char* exists;
  const char* isGiven;
};

// Create: asserts the import record ("import"); a second object is refused with a report and
// null in *out. Otherwise the record is copied into the library's own first, so that the
// report of a failed allocation goes through the new services, and the object made is stored
// in both pointers. The messages carry the export's line.
template <class Object, class Interface>
void CreateLibraryObject(Object*& object, Interface** out, const ModuleImport* import, ModuleImport& kept,
                         const LibraryObjectTexts& texts, int line) {
  TES_ASSERT_AT(import != nullptr, "import", texts.path, line);
  if (object != nullptr) {
    ReportError("%s", texts.onlyOne);
    *out = nullptr;
    return;
  }
  kept = *import;
  Object* made = new (std::nothrow) Object;
  if (made == nullptr) FatalError(texts.path, line, texts.noMemory);
  object = made;
  *out = made;
}

// Delete: asserts that the object exists and is the one given, has stop end what it still
// runs, frees it and clears the library's pointer.
template <class Object, class Interface, class Stop>
void DeleteLibraryObject(Object*& object, Interface* given, Stop stop, const LibraryObjectTexts& texts, int line) {
  TES_ASSERT_AT(object != nullptr, texts.exists, texts.path, line);
  TES_ASSERT_AT(static_cast<Interface*>(object) == given, texts.isGiven, texts.path, line);
  stop(*object);
  delete object;
  object = nullptr;
}
