// For test builds of the engine fixed to one instruction set (NILO_KERNEL_ARCH): every test is
// skipped on a processor that does not have it.
#include <gtest/gtest.h>
#include <string_view>

namespace
{

bool Supported(std::string_view arch)
{
  if (arch == "x86-64-v3")
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
           __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
  return arch == "x86-64";
}

class RequireKernelArch : public ::testing::Environment
{
public:
  void SetUp() override
  {
    if (!Supported(NILO_KERNEL_ARCH))
      GTEST_SKIP() << "this processor cannot run " << NILO_KERNEL_ARCH;
  }
};

const ::testing::Environment *const Registered =
    ::testing::AddGlobalTestEnvironment(new RequireKernelArch);

} // namespace
