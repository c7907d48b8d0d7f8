/*
 * Writes one output through a temporary file beside its target. The constructor resolves the
 * target and refuses a path that is not a regular file, is one of the inputs, or is the sibling
 * output's target. It then creates the temporary file and registers it for removal on a signal.
 * Append buffers up to 1 MiB and writes at the running offset, while Overwrite flushes and then
 * patches an earlier offset. Finish flushes and closes, MoveIntoPlace renames over the target, and
 * the destructor removes the temporary file whenever MoveIntoPlace did not complete.
 */
#include "toolkit/command/command_output.h"

#include "toolkit/command/utf8_path.h"
#include "toolkit/errors/build_error.h"

namespace vell {
namespace {

constexpr size_t kBufferSize = 1 << 20;

std::string FolderOf(const std::string& path) {
  // A bare file name has an empty parent, which is shown as "." so the message names a folder:
  // "setup.exe" gives ".".
  const std::string folder = Utf8FromPath(PathFromUtf8(path).parent_path());
  return folder.empty() ? "." : folder;
}

}  // namespace

TOutputFile::TOutputFile(const std::string& path, const std::string& what,
                         const std::vector<const TInputFile*>& inputs, const TOutputFile* sibling)
    : What(what) {
  const std::string cannot = "cannot write the " + what + " to ";
  TFileStatus status;
  try {
    // What the name leads to, before its links are followed one by one: a
    // pipe given as /dev/fd/N is a link to no name at all.
    TargetExists = QueryPath(path, status);
    // Checked on the path itself, before links are followed; a non-empty Kind marks something
    // other than a regular file.
    if (TargetExists && !status.Kind.empty())
      throw EBuildError(cannot + path + ": it is " + status.Kind + "; give the path of a file");
    TargetPath = FollowLinks(path);
    // Queried again at the end of the links, since that is the file that will be replaced.
    TargetExists = QueryPath(TargetPath, status);
  } catch (const ESystemError& e) {
    throw EBuildError(cannot + path + ": " + e.what());
  }
  const std::string shown = TargetPath == path ? path : path + " (" + TargetPath + ")";
  if (TargetExists && !status.Kind.empty())
    throw EBuildError(cannot + shown + ": it is " + status.Kind + "; give the path of a file");
  TargetIdentity = status.Identity;
  if (TargetExists) {
    // Compared by identity, so a hard link or another spelling of an input's path is caught too.
    for (const TInputFile* input : inputs)
      if (TargetIdentity == input->Identity())
        throw EBuildError(cannot + shown + ": it is " + input->Named() + "; vellpack does not overwrite its inputs");
  }
  // Two outputs clash by resolved path even when neither exists yet, and by identity when both
  // exist.
  if (sibling && (sibling->TargetPath == TargetPath ||
                  (TargetExists && sibling->TargetExists && sibling->TargetIdentity == TargetIdentity)))
    throw EBuildError(cannot + shown + ": the " + sibling->What + " is written there");

  // Signals are held off while the file is created and registered, so an interruption between the
  // two steps cannot leave the file unregistered.
  TSignalBlock block;
  try {
    TempPath = File.CreateUnique(TargetPath);
  } catch (const ESystemError& e) {
    throw EBuildError("cannot create a file in " + FolderOf(TargetPath) + " to write " + shown + ": " + e.what());
  }
  SignalCleanup.Register(TempPath);
  Pending.reserve(kBufferSize);
}

TOutputFile::~TOutputFile() {
  try {
    File.Close();
  } catch (const ESystemError&) {
    // The file is removed anyway.
  }
  // After MoveIntoPlace, TempPath is empty and the renamed file must stay.
  if (TempPath.empty()) return;
  TSignalBlock block;
  RemoveFile(TempPath);
  SignalCleanup.Forget();
}

void TOutputFile::WriteAll(const char* data, size_t size, uint64_t offset) {
  try {
    File.WriteAt(offset, data, size);
  } catch (const ESystemError& e) {
    throw EBuildError("cannot write " + TargetPath + ": " + e.what());
  }
}

void TOutputFile::Flush() {
  WriteAll(Pending.data(), Pending.size(), Written);
  Written += Pending.size();
  Pending.clear();
}

void TOutputFile::Append(const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  // If the pending bytes plus the new ones would exceed 1 MiB, the pending bytes go out first,
  // which keeps the file in order.
  if (Pending.size() + size > kBufferSize) Flush();
  // A chunk of 1 MiB or more is written directly, without being copied into Pending.
  if (size >= kBufferSize) {
    WriteAll(bytes, size, Written);
    Written += size;
    return;
  }
  Pending.append(bytes, size);
}

void TOutputFile::Overwrite(uint64_t offset, const void* data, size_t size) {
  // Flushed first so the patched offset has already reached the file, and no later Flush can carry
  // older pending bytes across it.
  Flush();
  WriteAll(static_cast<const char*>(data), size, offset);
}

void TOutputFile::Finish(bool executable) {
  Flush();
  try {
    File.Finish(executable);
    File.Close();
  } catch (const ESystemError& e) {
    throw EBuildError("cannot write " + TargetPath + ": " + e.what());
  }
}

void TOutputFile::MoveIntoPlace() {
  TSignalBlock block;
  try {
    RenameOver(TempPath, TargetPath);
  } catch (const ESystemError& e) {
    throw EBuildError("cannot rename " + TempPath + " to " + TargetPath + ": " + e.what());
  }
  // Cleared so the destructor leaves the renamed file in place.
  TempPath.clear();
  SignalCleanup.Forget();
}

}  // namespace vell
