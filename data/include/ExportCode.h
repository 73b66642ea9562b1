// The network as source code that computes y = f(x) without this program: a C function
// `double nilofce(double x)` or a Python function `nilofce(x)`, with the weights, each layer's
// activation, the normalisation of x and the denormalisation of y built in. Every number is
// written with 17 significant digits, which read back as the same double, so that the code
// computes what the evaluation computes up to the rounding of its own arithmetic (the C
// library's exp for the engine's, separate multiplications and additions for fused ones).
#pragma once

#include "Nilo.h"

#include <string>

enum class CODE_LANGUAGE { C, Python };

// What the code's first comment names, and the ranges the code maps x and y with.
struct CODE_SOURCE {
  std::string NetworkFile; // the network file's name (bytes of the file system); empty: none
  std::string Date;        // the day of the export, as "2025-01-31"
  // The table's "X" and "Y" ranges, as the table normalises them.
  double XMin = 0, XMax = 0, YMin = 0, YMax = 0;
};

// The code for `net` (every layer at least one neuron, as the bench builds them); the empty text
// when the network holds a number that is not finite, which no code could write.
std::string NetworkCode(const NILO_NETWORK &net, const CODE_SOURCE &source, CODE_LANGUAGE language);
