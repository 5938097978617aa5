#pragma once

// A console variable: one named value kept at once as text, float and integer.
// The program and every library it loads compile this same class; the variable system keeps
// pointers to variables built by the libraries and calls their virtual operations, so the
// field order and the order of the virtual operations must not change.

enum VariableFlags {
  TES_VAR_READONLY = 2,  // Assign does nothing on this variable
  TES_VAR_OPTION = 4,    // one of the renderer's option variables
  TES_VAR_CREATED = 32,  // created (and owned) by the variable system
};

class Variable {
 public:
  Variable(const char* name, int defaultValue, int flags, bool isStatic);
  Variable(const char* name, float defaultValue, int flags, bool isStatic);
  Variable(const char* name, const char* defaultValue, int flags, bool isStatic);
  virtual ~Variable();

  virtual void SetString(const char* text, bool isStatic);
  virtual void SetInt(int value);
  virtual void SetFloat(float value);
  virtual void Assign(const Variable& other);

  int operator=(int value);
  float operator=(float value);
  // Points the variable at the caller's text without copying it.
  const char* operator=(const char* text);

  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;

  bool staticName;
  char* name;
  bool staticString;
  char* string;
  float floatValue;
  int intValue;
  int flags;
  Variable* next;
};
