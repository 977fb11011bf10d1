// SPDX-License-Identifier: MIT
#include "platform/renaming_file.h"

#include <utility>

#include "platform/exception.h"

namespace platform {

RenamingFile::RenamingFile(std::unique_ptr<RenamingSteps> steps) : steps_(std::move(steps)) {}

RenamingFile::~RenamingFile() {
  if (!ended_) steps_->RemoveTemporary();
}

void RenamingFile::Write(const char* data, size_t n) {
  if (ended_) throw EInOutError(kInvalidHandle);
  steps_->WriteTemporary(data, n);
  content_.append(data, n);
}

void RenamingFile::Commit() {
  if (ended_) throw EInOutError(kInvalidHandle);
  // The flush comes before the rename, or a power cut could leave the name on missing bytes. If
  // either raises, ended_ stays false and the destructor removes the temporary file.
  steps_->SyncTemporary();
  if (!steps_->RenameOverFile()) {
    // Set first, so that a failure below leaves the destructor nothing to remove and a second
    // Commit is refused.
    ended_ = true;
    steps_->RemoveTemporary();
    std::unique_ptr<WritableFile> in_place = steps_->OpenInPlace();
    in_place->Write(content_.data(), content_.size());
    in_place->Commit();
    return;
  }
  ended_ = true;
  try {
    steps_->SyncFolder();
  } catch (const EInOutError&) {
    // The file holds the new content: the save is done.
  }
}

}  // namespace platform
