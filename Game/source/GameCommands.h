#pragma once

struct Tokenizer;

// The game's console commands; each reads its argument from the tokens behind its name.
void Cmd_Map(Tokenizer* tokens);
void Cmd_Play(Tokenizer* tokens);
void Cmd_Record(Tokenizer* tokens);
void Cmd_Quit(Tokenizer* tokens);

// The loading-progress display the engine calls while a map loads: the text, lower on the
// screen the further the load is, on an otherwise empty frame.
bool DrawScreenText(int percent, const char* format, ...) __attribute__((format(printf, 2, 3)));
