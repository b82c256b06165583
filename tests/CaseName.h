#pragma once
// A parameterised test's name from its case's `name`, a short description: letters
// and digits kept, everything else an underscore (what GoogleTest allows).

#include <gtest/gtest.h>

#include <cctype>
#include <string>

template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& param) {
  std::string name;
  for (const char* p = param.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}
