// Whole files as bytes, and the "Name" value of the default data source: shared by the network
// file's tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline const std::string DefaultName = "NiloFce - test environment;y=sin(x);0;6.3;0.1";

inline std::string ReadBytes(const std::filesystem::path &path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path &path, const std::string &bytes)
{
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}
