/*
 * Gives the library's report code the output device CreateUI stored.
 */
#include "Common/library/LibraryReport.h"
#include "UI/UI.h"

TesIOutputDev* LibraryOutput() { return uiImport.out; }
