#pragma once

class TesIOutputDev;

// The reports of a library the program loads (Common/Report.h): everything goes to the output
// device of the program that loaded it; what ends the process goes to stderr as well. Each
// library compiles in Common/library/LibraryReport.cpp and defines this one function.

// The output device the library's import record holds, or null before it has one.
TesIOutputDev* LibraryOutput();
