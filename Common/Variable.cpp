/*
 * Keeps one value's text, float and integer forms in step: each setter takes one form and derives
 * the other two. Name and text are each either borrowed from the caller or a heap copy, and
 * staticName and staticString record which, so that only copies are deleted. Constructors and the
 * assignment operators store their value through the setters.
 */
#include "Common/Variable.h"

#include <cmath>
#include <cstring>

#include "Common/MathUtil.h"
#include "Common/StrUtil.h"

namespace {

char* CopyText(const char* text) {
  size_t size = strlen(text) + 1;
  char* copy = new char[size];
  memcpy(copy, text, size);
  return copy;
}

}  // namespace

Variable::Variable(const char* name, int defaultValue, int flags, bool isStatic)
    : staticName(isStatic),
      name(isStatic ? const_cast<char*>(name) : CopyText(name)),
      staticString(true),
      string(nullptr) {
  // The setter deletes the old string unless staticString is set, so the initialisers mark the
  // null string static first. Here isStatic covers the name alone; the number's text is a heap
  // copy.
  SetInt(defaultValue);
  this->flags = flags;
}

Variable::Variable(const char* name, float defaultValue, int flags, bool isStatic)
    : staticName(isStatic),
      name(isStatic ? const_cast<char*>(name) : CopyText(name)),
      staticString(true),
      string(nullptr) {
  SetFloat(defaultValue);
  this->flags = flags;
}

Variable::Variable(const char* name, const char* defaultValue, int flags, bool isStatic)
    : staticName(isStatic),
      name(isStatic ? const_cast<char*>(name) : CopyText(name)),
      staticString(true),
      string(nullptr) {
  SetString(defaultValue, isStatic);
  this->flags = flags;
}

Variable::~Variable() {
  if (!staticName) delete[] name;
  if (!staticString) delete[] string;
  name = nullptr;
  string = nullptr;
}

void Variable::SetString(const char* text, bool isStatic) {
  if (text == nullptr) {
    text = "";
    isStatic = true;
  }
  // The old copy is deleted before text is read, so text must not point into it.
  if (!staticString) delete[] string;
  staticString = isStatic;
  string = isStatic ? const_cast<char*>(text) : CopyText(text);
  floatValue = static_cast<float>(TextToFloat(string));
  intValue = TextToInt(string);
}

void Variable::SetInt(int value) {
  floatValue = static_cast<float>(value);
  intValue = value;
  char text[16];
  FormatText(text, sizeof(text), "%i", value);
  if (!staticString) delete[] string;
  staticString = false;
  string = CopyText(text);
}

void Variable::SetFloat(float value) {
  floatValue = value;
  intValue = FloatToInt(value);
  // Wide enough for "%.0f" of the largest float.
  char text[64];
  // 2.5 gives "2.500000", 3.0 gives "3" and 3e9 gives "3000000000".
  if (value != std::ceil(value)) {
    FormatText(text, sizeof(text), "%f", value);
  } else if (value >= 2147483648.0f || value < -2147483648.0f) {
    // Integral but outside the int range, where the int holds INT_MIN.
    FormatText(text, sizeof(text), "%.0f", value);
  } else {
    FormatText(text, sizeof(text), "%i", intValue);
  }
  if (!staticString) delete[] string;
  staticString = false;
  string = CopyText(text);
}

void Variable::Assign(const Variable& other) {
  if (&other == this || (flags & TES_VAR_READONLY) != 0) return;
  // Only a static name is taken over; otherwise this variable keeps its own name.
  if (other.staticName) {
    if (!staticName) delete[] name;
    name = other.name;
    staticName = true;
  }
  if (!staticString) delete[] string;
  // Static text is shared by pointer and must outlive both variables; owned text is copied, so
  // each destructor deletes its own.
  staticString = other.staticString || other.string == nullptr;
  string = staticString ? other.string : CopyText(other.string);
  floatValue = other.floatValue;
  intValue = other.intValue;
  flags = other.flags;
}

int Variable::operator=(int value) {
  SetInt(value);
  return value;
}

float Variable::operator=(float value) {
  SetFloat(value);
  return value;
}

const char* Variable::operator=(const char* text) {
  SetString(text, true);
  return text;
}
