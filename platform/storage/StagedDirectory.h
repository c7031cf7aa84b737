#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace platform {

// New files prepared in a staging folder and then put into a directory all at once, so that an
// interruption at any moment (a crash, kill -9) leaves the directory with its old content or
// with the new, never a mix that anything reads.
//
// The staging folder lives inside the target, on the same file system, so putting the files in
// place is a series of renames. A small journal, written before the first rename, marks the point
// of no return: without it an interrupted installation is thrown away, with it the renames are
// completed. Either happens when the next StagedDirectory or Recover on the target runs. Nothing
// is synced to the disk: the guarantee covers the process being killed or crashing, not the
// device losing power (that would need every staged file synced, as unpacking tools do not).
class StagedDirectory {
public:
    // Called with the note of a commit once its files are in place (by Commit, or by the recovery
    // of a commit that an earlier run did not complete); it may run twice for one commit.
    using Finished = std::function<void(const std::string& note)>;

    // The folder inside the target that holds the staging folder and the journal. Archives must
    // not write to this name.
    static constexpr const char* FolderName = ".guide-install";

    // Recovers what an earlier run left in the target, makes the target when missing and an
    // empty staging folder.
    StagedDirectory(std::filesystem::path target, Finished finished);
    // Without a commit, removes the staging folder, and the target when this object made it.
    ~StagedDirectory();
    StagedDirectory(const StagedDirectory&) = delete;
    StagedDirectory& operator=(const StagedDirectory&) = delete;

    const std::filesystem::path& Target() const { return target_; }
    const std::filesystem::path& Staging() const { return staging_; }

    // Puts the staged files in place: items the target lacks move in whole, directories both
    // have are merged, and files the target has are replaced. Then calls finished(note) and
    // removes the staging folder. When a rename fails, the ones done are undone and Failure is
    // raised with the target as it was.
    void Commit(const std::string& note);

    // Completes a commit that an earlier run left unfinished, or removes its uncommitted staging
    // folder. Nothing happens when the target holds no staging folder.
    static void Recover(const std::filesystem::path& target, const Finished& finished);

    // Called before every change to the file system that installing makes; tests stop the
    // process there to show that every moment of an installation can be recovered from.
    static void SetStepHook(std::function<void()> hook);

private:
    std::filesystem::path target_;
    std::filesystem::path folder_;
    std::filesystem::path staging_;
    Finished finished_;
    bool madeTarget_ = false;
    bool committed_ = false;
};

} // namespace platform
