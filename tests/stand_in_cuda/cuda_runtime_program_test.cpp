// SPDX-License-Identifier: MIT
// The program of the CUDA flavour on the stand-in runtime, as a user meets it, with what it
// asked of the runtime from its start to its exit.
#include <cuda_runtime_api.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/build_facts.hpp"
#include "tests/support/expected_messages.hpp"
#include "tests/support/expected_uniform.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_folder.hpp"

namespace {

using tests::Locale;
using tests::expected::deviceCount;
using tests::expected::deviceLines;
using tests::expected::kUnknownDevice;

constexpr std::int32_t kCounter = -7;

// What the user sees of one run, and the runtime calls behind it.
struct Outcome {
  tests::ProgramResult result;
  std::vector<std::string> journal;
};

// Runs the program with the stand-in set up by `setup` (lines as GPURAND_STAND_IN takes them).
Outcome runOnStandIn(const std::string& setup, const std::vector<std::string>& arguments) {
  // A folder for each run, so that the journal of one is not taken for that of another.
  const tests::ScratchFolder scratch;
  const std::string journalPath = scratch.file("journal");
  const tests::Program program{
      tests::build::kProgramOnStandInRuntime,
      {"GPURAND_STAND_IN=" + setup, "GPURAND_STAND_IN_JOURNAL=" + journalPath}};
  Outcome outcome{tests::run(program, arguments, Locale::C), {}};
  // Read after the program has ended, as the last entries are written at its exit.
  outcome.journal = tests::lines(tests::readFile(journalPath));
  // The final newline leaves an empty piece after the split. Without it, back() is the last real
  // entry, on which the tests below rely.
  if (!outcome.journal.empty() && outcome.journal.back().empty()) outcome.journal.pop_back();
  return outcome;
}

// rfind with position 0 can match only at the start, so an entry that has the prefix further on
// does not count.
bool journalHas(const std::vector<std::string>& journal, const std::string& prefix) {
  return std::any_of(journal.begin(), journal.end(),
                     [&](const std::string& entry) { return entry.rfind(prefix, 0) == 0; });
}

// One setup line that gives the nth call of a function a chosen result, counted from 1:
// fail("cudaMalloc", 1, cudaErrorMemoryAllocation) gives "answer cudaMalloc 1 2". The line ends
// with a newline, so setups can be joined with +.
std::string fail(const char* call, int nth, cudaError_t error) {
  return std::string("answer ") + call + " " + std::to_string(nth) + " " + std::to_string(error) +
         "\n";
}

// What -b 2 -t 4 prints with the stand-in's counter fixed.
std::string fourNumbers() {
  // Four numbers and not eight: there is one for each thread index, and the two blocks share them.
  // The last has no newline after it.
  std::string text;
  for (std::int32_t index = 0; index < 4; ++index) {
    char number[32];
    std::snprintf(number, sizeof number, index < 3 ? "%f\n" : "%f",
                  tests::expectedUniform(kCounter, index));
    text += number;
  }
  return text;
}

// The name comes last on the line, as it may hold spaces.
const std::string kDevice = "device 7.0 80 1024 Stand-in Tesla V100\n";
const std::string kCounterLine = "counter " + std::to_string(kCounter) + "\n";

TEST(CudaRuntimeProgram, RegistersOneModuleAndUnregistersItAtExit) {
  // The version, the report and the main job: the module must be registered and released whichever
  // path the program takes.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-v"}, {"-i"}, {"-b", "2", "-t", "4"}}) {
    const Outcome outcome = runOnStandIn(kDevice, arguments);
    const std::vector<std::string>& journal = outcome.journal;
    const std::string shown = ::testing::PrintToString(arguments);
    // The checks below take the first entry and the last two. With fewer than three these would
    // overlap, and size() - 2 could wrap around.
    ASSERT_GE(journal.size(), 3u) << shown << ": no journal, so no unregistration";
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                            [](const std::string& entry) {
                              // The parenthesis belongs to the prefix: it keeps out longer names
                              // such as __cudaRegisterFatBinaryEnd.
                              return entry.rfind("__cudaRegisterFatBinary(", 0) == 0;
                            }),
              1)
        << shown;
    // Registration comes from static initialization, so it precedes every other call to the
    // runtime.
    EXPECT_EQ(journal.front(), "__cudaRegisterFatBinary() = module#1") << shown;
    // Only the count of live allocations may follow, so the program makes no runtime call after
    // giving up its module.
    EXPECT_EQ(journal[journal.size() - 2], "__cudaUnregisterFatBinary(module#1)") << shown;
    EXPECT_EQ(journal.back(), "live allocations: 0") << shown;
  }
}

TEST(CudaRuntimeProgram, EachFailingCallAsTheUserSeesIt) {
  // One failure and all that follows from it: the output, the message, the exit status and what
  // became of the device buffer.
  struct Case {
    const char* name;
    std::string setup;
    std::string out;
    std::string err;
    int status;
    bool released;  // whether cudaFree gave the buffer back
    // Whether cudaMalloc gave a buffer. Together with released it tells how many allocations are
    // left at exit.
    bool allocated;
  };
  // Two kinds of failure: where the device count fails or is zero, the emulated device takes over
  // with status 0 and no message; once the GPU is chosen, a failing allocation, launch or copy
  // ends the program with status 1 and no numbers.
  const Case cases[] = {
      {"none", kDevice + kCounterLine, fourNumbers(), "", 0, true, true},
      {"a device count that fails: the emulated device serves, quietly",
       kDevice + fail("cudaGetDeviceCount", 1, cudaErrorInsufficientDriver), "(4 numbers)", "", 0,
       false, false},
      {"no device: the same", "", "(4 numbers)", "", 0, false, false},
      {"cudaMalloc", kDevice + fail("cudaMalloc", 1, cudaErrorMemoryAllocation), "",
       "gpurand: ошибка CUDA при выделении памяти на устройстве: out of memory\n", 1, false, false},
      {"cudaLaunchKernel", kDevice + fail("cudaLaunchKernel", 1, cudaErrorInvalidConfiguration), "",
       "gpurand: ошибка CUDA при запуске ядра: invalid configuration argument\n", 1, true, true},
      {"cudaMemcpy", kDevice + fail("cudaMemcpy", 1, cudaErrorLaunchFailure), "",
       "gpurand: ошибка CUDA при копировании результатов с устройства: unspecified launch "
       "failure\n",
       1, true, true},
      // The values are already back: a buffer the runtime will not take back spoils nothing.
      {"cudaFree", kDevice + kCounterLine + fail("cudaFree", 1, cudaErrorInvalidValue),
       fourNumbers(), "", 0, false, true},
  };
  for (const Case& c : cases) {
    // Four threads need 4 × 8 = 32 bytes, the size looked for in the journal below.
    const Outcome outcome = runOnStandIn(c.setup, {"-b", "2", "-t", "4"});
    const tests::ProgramResult& result = outcome.result;
    ASSERT_FALSE(outcome.journal.empty()) << c.name << ": no journal, so no unregistration";
    // A marker, not a text to compare: the emulated device produced these numbers and the setup
    // fixes no counter for it, so only their count and the absence of nan are checked.
    if (c.out == "(4 numbers)") {
      EXPECT_EQ(tests::lines(result.out).size(), 4u) << c.name << ": " << result.out;
      EXPECT_EQ(result.out.find("nan"), std::string::npos) << c.name;
    } else {
      EXPECT_EQ(result.out, c.out) << c.name;
    }
    EXPECT_EQ(result.err, c.err) << c.name;
    EXPECT_EQ(result.exitStatus, c.status) << c.name;
    // The flags are compared with what the journal holds, so a call that should not have happened
    // fails the test just as a missing one does.
    EXPECT_EQ(journalHas(outcome.journal, "cudaMalloc(32) -> device#1+0 = 0"), c.allocated)
        << c.name;
    EXPECT_EQ(journalHas(outcome.journal, "cudaFree(device#1+0) = 0"), c.released) << c.name;
    // One allocation is left only where cudaMalloc succeeded and cudaFree was refused, as in the
    // last case; the others end with 0.
    EXPECT_EQ(outcome.journal.back(),
              std::string("live allocations: ") + (c.allocated && !c.released ? "1" : "0"))
        << c.name;
  }
}

// Standard output must stay empty in both cases: a number printed there would come from memory
// that the kernel may not have filled.
TEST(CudaRuntimeProgram, ALaunchThatFailsLaterPrintsNoBufferThatNoKernelWrote) {
  // Refused at the call, and accepted but failing on the device, as the copy then reports.
  const std::pair<std::string, std::string> failures[] = {
      {fail("cudaLaunchKernel", 1, cudaErrorNoKernelImageForDevice),
       "gpurand: ошибка CUDA при запуске ядра: no kernel image is available for execution on "
       "the device\n"},
      {fail("cudaMemcpy", 1, cudaErrorIllegalAddress),
       "gpurand: ошибка CUDA при копировании результатов с устройства: an illegal memory access "
       "was encountered\n"},
  };
  // The failure's setup line serves as the label too, so a failed check names the call concerned.
  for (const auto& [failure, err] : failures) {
    const Outcome outcome = runOnStandIn(kDevice + failure, {"-b", "1", "-t", "4"});
    EXPECT_EQ(outcome.result.out, "") << failure;
    EXPECT_EQ(outcome.result.err, err) << failure;
    EXPECT_EQ(outcome.result.exitStatus, 1) << failure;
  }
}

TEST(CudaRuntimeProgram, TheReportShowsWhatOnlyARuntimeCanGive) {
  // The name field of cudaDeviceProp has 256 bytes: 255 characters leave room for the terminating
  // NUL, 256 do not. In the second case a reader that relies on the NUL would run on into the
  // fields behind it.
  const std::string longName(255, 'N');
  const std::string fullName(256, 'F');
  struct Case {
    const char* name;
    std::string setup;
    std::string out;
    std::string err;
  };
  const std::string one = deviceCount(1);
  // The core count expected is the first number after the version times a factor for that version:
  // 13 × 192 = 2496 for 3.7, 20 × 128 = 2560 for 6.1, 80 × 64 = 5120 for 7.0. For 7.5 and 8.6 the
  // report has the unknown-device text and 0 instead. The 1536 of 8.6 is passed on to deviceLines,
  // which otherwise uses its default.
  const Case cases[] = {
      {"3.7", "device 3.7 13 1024 Tesla K80\n", one + deviceLines("Tesla K80", 2496), ""},
      {"6.1", "device 6.1 20 1024 GeForce GTX 1080\n", one + deviceLines("GeForce GTX 1080", 2560),
       ""},
      {"7.0", "device 7.0 80 1024 Tesla V100\n", one + deviceLines("Tesla V100", 5120), ""},
      {"7.5", "device 7.5 40 1024 Tesla T4\n", one + kUnknownDevice + deviceLines("Tesla T4", 0),
       ""},
      {"8.6", "device 8.6 84 1536 GeForce RTX 3090\n",
       one + kUnknownDevice + deviceLines("GeForce RTX 3090", 0, 1536), ""},
      {"two devices", "device 6.0 56 1024 Tesla P100\ndevice 8.6 84 1536 RTX A6000\n",
       deviceCount(2) + deviceLines("Tesla P100", 3584) + kUnknownDevice +
           deviceLines("RTX A6000", 0, 1536),
       ""},
      // Still counted: the runtime serves with it.
      {"a failing property query",
       "device 6.0 56 1024 Tesla P100\ndevice 3.7 13 1024 Tesla K80\n" +
           fail("cudaGetDeviceProperties", 1, cudaErrorInitializationError),
       deviceCount(2) + deviceLines("Tesla K80", 2496),
       "gpurand: не удалось получить свойства устройства 0: initialization error\n"},
      {"a name of 255 bytes", "device 3.0 2 1024 " + longName + "\n",
       one + deviceLines(longName, 384), ""},
      {"a name that fills the field, with no NUL", "device 3.0 2 1024 " + fullName + "\n",
       one + deviceLines(fullName, 384), ""},
  };
  // The status is 0 in every case, even where one device's properties could not be read: the
  // report goes on with the next device.
  for (const Case& c : cases) {
    const Outcome outcome = runOnStandIn(c.setup, {"-i"});
    EXPECT_EQ(outcome.result.out, c.out) << c.name;
    EXPECT_EQ(outcome.result.err, c.err) << c.name;
    EXPECT_EQ(outcome.result.exitStatus, 0) << c.name;
  }
}

TEST(CudaRuntimeProgram, InfoSaysWhyTheGpuDoesNotServe) {
  // Begins the setups in which the driver is refused. The version lines added to it decide which
  // reason is shown.
  const std::string insufficient = fail("cudaGetDeviceCount", 1, cudaErrorInsufficientDriver);
  // Versions are compared after an insufficient-driver error: driver 12020 against runtime 13000
  // is reported as 12.2 and 13.0. Where they are equal, or one cannot be read, there is nothing to
  // compare and the runtime's own text is shown.
  const std::pair<std::string, std::string> cases[] = {
      {"", "устройств CUDA нет"},
      {kDevice + fail("cudaGetDeviceCount", 1, cudaErrorNoDevice), "устройств CUDA нет"},
      // The runtime's error is the same for no driver and for one too old; its versions
      // tell them apart: 0 where no driver library could be loaded.
      {insufficient + "driver 0\nruntime 13000\n",
       "не удалось загрузить драйвер NVIDIA (libcuda.so.1)"},
      {insufficient + "driver 12020\nruntime 13000\n",
       "драйвер NVIDIA поддерживает CUDA 12.2, этой сборке нужна CUDA 13.0"},
      {insufficient + "driver 11040\nruntime 11080\n",
       "драйвер NVIDIA поддерживает CUDA 11.4, этой сборке нужна CUDA 11.8"},
      // A driver as new as the runtime, or versions the runtime does not give: its own words.
      {insufficient + "driver 13000\nruntime 13000\n",
       "CUDA driver version is insufficient for CUDA runtime version"},
      {insufficient + "driver 12020\n" + fail("cudaDriverGetVersion", 1, cudaErrorInvalidValue),
       "CUDA driver version is insufficient for CUDA runtime version"},
      {insufficient + "driver 12020\n" + fail("cudaRuntimeGetVersion", 1, cudaErrorInvalidValue),
       "CUDA driver version is insufficient for CUDA runtime version"},
      // An older driver that the runtime accepts, on a machine without a GPU.
      {"driver 12020\nruntime 12080\n", "устройств CUDA нет"},
      // Without a driver library CUDA 11.8's runtime cannot give its own version.
      {insufficient + "driver 0\n" + fail("cudaRuntimeGetVersion", 1, cudaErrorInsufficientDriver),
       "не удалось загрузить драйвер NVIDIA (libcuda.so.1)"},
      {kDevice + fail("cudaGetDeviceCount", 1, cudaErrorInitializationError),
       "initialization error"},
      // No device, and no error either.
      {fail("cudaGetDeviceCount", 1, cudaSuccess), "устройств CUDA нет"},
  };
  // Whatever the reason, the report on standard output is that of the emulated device, and only
  // the message on standard error differs.
  for (const auto& [setup, reason] : cases) {
    const Outcome outcome = runOnStandIn(setup, {"-i"});
    EXPECT_EQ(outcome.result.out, tests::expected::emulatedReport()) << reason;
    EXPECT_EQ(outcome.result.err, "gpurand: CUDA недоступна: " + reason +
                                      "; работает эмуляция устройства на процессоре\n");
    EXPECT_EQ(outcome.result.exitStatus, 0) << reason;
    // With no usable device there are no properties to ask for, so such a query would mean that
    // the report had taken the wrong path.
    EXPECT_FALSE(journalHas(outcome.journal, "cudaGetDeviceProperties")) << reason;
  }
}

// Asked of the kernel before the device is chosen, the runtime answers as a launch would where
// neither the build's machine code nor its PTX runs on device 0 with its driver.
TEST(CudaRuntimeProgram, AGpuThatCannotRunTheKernelLeavesTheEmulatedDeviceServing) {
  // Built from the facts of this build, so the expected text follows the architectures chosen for
  // it and the test needs no change with them.
  const std::string carried = tests::expected::carriedDeviceCode(
      tests::build::kCudaMachineCode, tests::build::kCudaPtx, tests::build::kCudaVersion);
  // Older than every architecture that a toolkit of today builds for, and newer than all.
  const std::string kepler = "device 3.0 8 1024 Stand-in GeForce GTX 680\n";
  const std::string blackwell = "device 12.0 188 1024 Stand-in RTX PRO 6000\n";
  // One text for four different errors: on this old GPU neither the machine code nor the PTX can
  // run, whichever of the errors the runtime picks.
  const std::string none =
      tests::expected::kernelCannotRun("Stand-in GeForce GTX 680", "3.0", carried, "");
  struct Case {
    std::string setup;
    std::string err;
  };
  // The error alone does not decide the advice. cudaErrorUnsupportedPtxVersion leads to "no
  // driver" on the 3.0 device and to a driver for the build's CUDA version on the 12.0 device, so
  // the device's version has to be taken into account.
  const Case cases[] = {
      {kepler + fail("cudaFuncGetAttributes", 1, cudaErrorNoKernelImageForDevice), none},
      {kepler + fail("cudaFuncGetAttributes", 1, cudaErrorInvalidPtx), none},
      {kepler + fail("cudaFuncGetAttributes", 1, cudaErrorJitCompilerNotFound), none},
      {kepler + fail("cudaFuncGetAttributes", 1, cudaErrorUnsupportedPtxVersion), none},
      // The PTX runs there with a driver of the build's CUDA version.
      {blackwell + fail("cudaFuncGetAttributes", 1, cudaErrorUnsupportedPtxVersion),
       tests::expected::kernelCannotRun("Stand-in RTX PRO 6000", "12.0", carried,
                                        tests::build::kCudaVersion)},
      // A GPU whose properties cannot be read: the runtime's words.
      {kepler + fail("cudaFuncGetAttributes", 1, cudaErrorNoKernelImageForDevice) +
           fail("cudaGetDeviceProperties", 1, cudaErrorInitializationError),
       tests::expected::cudaUnavailable(
           "no kernel image is available for execution on the device")},
  };
  for (const Case& c : cases) {
    // The same setup is run twice, since the two modes differ: -i explains on standard error why
    // the GPU does not serve, while the main job falls back without a word.
    const Outcome info = runOnStandIn(c.setup, {"-i"});
    EXPECT_EQ(info.result.out, tests::expected::emulatedReport()) << c.setup;
    EXPECT_EQ(info.result.err, c.err) << c.setup;
    EXPECT_EQ(info.result.exitStatus, 0) << c.setup;

    const Outcome job = runOnStandIn(c.setup, {"-b", "2", "-t", "4"});
    EXPECT_EQ(tests::lines(job.result.out).size(), 4u) << c.setup << job.result.out;
    EXPECT_EQ(job.result.out.find("nan"), std::string::npos) << c.setup;
    EXPECT_EQ(job.result.err, "") << c.setup;
    EXPECT_EQ(job.result.exitStatus, 0) << c.setup;
    // The kernel is asked about before any memory is taken, so a fallback leaves no trace of an
    // allocation.
    EXPECT_FALSE(journalHas(job.journal, "cudaMalloc(")) << c.setup << ": the GPU served";
  }
}

// Whichever query fails, -i describes the device on which -b/-t run, and asks the runtime for
// the device count once.
TEST(CudaRuntimeProgram, InfoAndTheMainJobAgreeOnTheServingDevice) {
  // Starts with a device other than kDevice, so the first property query and the second concern
  // different GPUs.
  const std::string twoDevices = "device 6.0 56 1024 Tesla P100\n" + kDevice;
  // Includes a failure set for the second cudaGetDeviceCount call. As the count is asked for once,
  // that answer is not used and the GPU serves as usual.
  const std::string setups[] = {
      kDevice,
      twoDevices,
      kDevice + fail("cudaGetDeviceCount", 1, cudaErrorInitializationError),
      kDevice + fail("cudaGetDeviceCount", 1, cudaErrorInsufficientDriver),
      kDevice + fail("cudaGetDeviceCount", 2, cudaErrorInitializationError),
      kDevice + fail("cudaGetDeviceCount", 1, cudaSuccess) + "driver 0\n",
      kDevice + fail("cudaGetDeviceProperties", 1, cudaErrorInitializationError),
      twoDevices + fail("cudaGetDeviceProperties", 1, cudaErrorInitializationError),
      twoDevices + fail("cudaGetDeviceProperties", 2, cudaErrorUnknown),
      kDevice + fail("cudaDriverGetVersion", 1, cudaErrorInitializationError),
      kDevice + fail("cudaFuncGetAttributes", 1, cudaErrorNoKernelImageForDevice),
      kDevice + fail("cudaFuncGetAttributes", 1, cudaErrorUnsupportedPtxVersion),
      // Not an answer about the kernel's images: the GPU serves.
      kDevice + fail("cudaFuncGetAttributes", 1, cudaErrorInvalidDeviceFunction),
      "",
  };
  // Each setup is run in both modes, and the journal of the main job is then held against the text
  // of the report.
  for (const std::string& setup : setups) {
    const Outcome info = runOnStandIn(setup, {"-i"});
    const Outcome job = runOnStandIn(setup, {"-b", "1", "-t", "2"});
    EXPECT_EQ(info.result.exitStatus, 0) << setup;
    EXPECT_EQ(job.result.exitStatus, 0) << setup;
    for (const Outcome* outcome : {&info, &job}) {
      // A second query could get a different answer from the first, and the two modes could then
      // choose different devices.
      EXPECT_EQ(std::count_if(outcome->journal.begin(), outcome->journal.end(),
                              [](const std::string& entry) {
                                return entry.rfind("cudaGetDeviceCount(", 0) == 0;
                              }),
                1)
          << setup;
    }
    // A launch in the journal is the proof that the GPU did the work; the program's output alone
    // would not show it.
    const bool onTheRuntime = journalHas(job.journal, "cudaLaunchKernel(");
    // The report speaks for the GPU only if both signs of the fallback are absent: the emulated
    // device's name on standard output and the notice on standard error.
    const bool reportsTheRuntime =
        info.result.out.find("gpurand CPU emulation") == std::string::npos &&
        info.result.err.find("CUDA недоступна") == std::string::npos;
    // Compared for equality, so the test fails in both directions: a report on a GPU that does not
    // serve, and a report on the emulated device while the GPU does.
    EXPECT_EQ(reportsTheRuntime, onTheRuntime) << setup << info.result.out << info.result.err;
    if (onTheRuntime) {
      // The first line of the report, without its newline.
      const std::string count = info.result.out.substr(0, info.result.out.find('\n'));
      // The setup must begin with both device lines. The count stays 2 even where the properties
      // of one device cannot be read.
      const bool two = setup.rfind(twoDevices, 0) == 0;
      EXPECT_EQ(count, std::string("Количество устройств CUDA: ") + (two ? "2" : "1")) << setup;
    }
  }
}

}  // namespace
