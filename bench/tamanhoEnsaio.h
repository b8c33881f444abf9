#pragma once
// A benchmark's sizes: the measured ones, or in a smoke run (QV_BENCH_FUMACA=1: the tests run
// every benchmark so, see CMakeLists.txt) a few rows and one or two iterations, which measure
// nothing but show within CI's time that the benchmark still runs to its end.
#include <QtGlobal>

inline bool ensaioFumaca() { return qEnvironmentVariableIntValue("QV_BENCH_FUMACA") == 1; }
inline int tamanhoEnsaio(int medido, int fumaca) { return ensaioFumaca() ? fumaca : medido; }
