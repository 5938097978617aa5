/*
 * Lets the library's shared reporting print through the output device in serverImport.
 */
#include "Common/library/LibraryReport.h"
#include "Server/source/ServerImport.h"

TesIOutputDev* LibraryOutput() { return serverImport.out; }
