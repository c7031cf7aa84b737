/*
 * Puts a prepared tree of files into a target directory by renames that can be undone in the same
 * run or carried on by a later one. The constructor settles leftovers through Recover, then makes
 * the staging folder for the caller to fill. Commit writes the journal, lets Merge move the files
 * and hands over to Finish, which calls back, removes the journal and then the folder. Recover
 * takes the same way through Merge and Finish when it finds a journal.
 */
#include "platform/storage/StagedDirectory.h"

#include "platform/core/Failure.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

std::function<void()>& StepHook() {
    static std::function<void()> hook;
    return hook;
}

void Step() {
    if (auto& hook = StepHook()) {
        hook();
    }
}

fs::path StagedOf(const fs::path& folder) {
    return folder / "staged";
}
fs::path ReplacedOf(const fs::path& folder) {
    return folder / "replaced";
}
fs::path JournalOf(const fs::path& folder) {
    return folder / "journal";
}

enum class Kind { None, Directory, Other };

// What is at the path, links not followed: a link to a directory is not a directory to merge into.
Kind KindOf(const fs::path& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) {
        // ENOTDIR means a parent on the path is no directory, so nothing can exist below it. Other
        // errors throw: taking an unreadable path for absent would let Merge rename over what is
        // there.
        if (errno == ENOENT || errno == ENOTDIR) {
            return Kind::None;
        }
        throw Failure("Cannot look at " + path.string() + ": " + std::strerror(errno));
    }
    return S_ISDIR(info.st_mode) ? Kind::Directory : Kind::Other;
}

void Rename(const fs::path& from, const fs::path& to) {
    Step();
    if (::rename(from.c_str(), to.c_str()) != 0) {
        throw Failure("Cannot move " + from.string() + " to " + to.string() + ": " + std::strerror(errno));
    }
}

// The note goes to a temporary name first and is renamed when complete, so a journal that exists
// is whole. A kill before that rename leaves journal.tmp, which ReadJournal does not look at, and
// Recover then discards the folder.
void WriteJournal(const fs::path& folder, const std::string& note) {
    const fs::path temporary = folder / "journal.tmp";
    Step();
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw Failure("Cannot write " + temporary.string() + ": " + std::strerror(errno));
    }
    const char* data = note.data();
    std::size_t left = note.size();
    int error = 0;
    while (left > 0 && error == 0) {
        ssize_t written = ::write(fd, data, left);
        // An interrupted write changes neither data nor left, so the loop tries it again; a short
        // write moves both on by what was taken.
        if (written < 0 && errno != EINTR) {
            error = errno;
        } else if (written > 0) {
            data += written;
            left -= static_cast<std::size_t>(written);
        }
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        throw Failure("Cannot write " + temporary.string() + ": " + std::strerror(error));
    }
    Rename(temporary, JournalOf(folder));
}

std::optional<std::string> ReadJournal(const fs::path& folder) {
    std::ifstream in(JournalOf(folder), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void MakeDirectories(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        throw Failure("Cannot create directory " + dir.string() + ": " + ec.message());
    }
}

struct Move {
    fs::path From;
    fs::path To;
};

// Moves every item of staged into target. Each step is one rename and an item leaves staged
// only by moving into place, so running the merge again after an interruption goes on where
// the last one stopped. The walk is iterative: an archive may nest directories deeply.
void Merge(const fs::path& staged, const fs::path& target, const fs::path& replaced,
           std::vector<Move>* moves) {
    // Records a move only after its rename succeeded, so Commit undoes just what was done. Recover
    // passes null, as it only goes forward.
    auto move = [&](const fs::path& from, const fs::path& to) {
        Rename(from, to);
        if (moves) {
            moves->push_back({from, to});
        }
    };
    std::vector<fs::path> pending{fs::path()};
    while (!pending.empty()) {
        const fs::path relative = pending.back();
        pending.pop_back();
        std::vector<fs::path> names;
        std::error_code ec;
        for (auto it = fs::directory_iterator(staged / relative, ec); !ec && it != fs::directory_iterator();
             it.increment(ec)) {
            names.push_back(it->path().filename());
        }
        if (ec) {
            throw Failure("Cannot read " + (staged / relative).string() + ": " + ec.message());
        }
        // A fixed order makes every run of the same installation take the same steps.
        std::sort(names.begin(), names.end());
        for (const fs::path& name : names) {
            // At the top of the target this name is the folder that holds staged itself, so an
            // item of that name is left out; deeper down the name is ordinary.
            if (relative.empty() && name == StagedDirectory::FolderName) {
                continue;
            }
            const fs::path item = relative / name;
            const Kind inTarget = KindOf(target / item);
            if (inTarget == Kind::None) {
                move(staged / item, target / item);
            } else if (inTarget == Kind::Directory && KindOf(staged / item) == Kind::Directory) {
                pending.push_back(item);
            } else {
                // The old item steps aside before the new one moves in. A kill between the two
                // renames leaves the target without the item, and the next run then takes the
                // first branch and moves the staged one in.
                const fs::path aside = replaced / item;
                Step();
                MakeDirectories(aside.parent_path());
                if (KindOf(aside) != Kind::None) {
                    std::error_code ignored;
                    fs::remove_all(aside, ignored);
                }
                move(target / item, aside);
                move(staged / item, target / item);
            }
        }
    }
}

void RemoveFolder(const fs::path& folder) {
    Step();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// The callback runs while the journal exists, so a kill or a throw in it makes the next Recover
// call it again. With the journal gone the folder is mere leftovers, which Recover removes without
// calling back.
void Finish(const fs::path& folder, const StagedDirectory::Finished& finished, const std::string& note) {
    if (finished) {
        finished(note);
    }
    Step();
    if (::unlink(JournalOf(folder).c_str()) != 0 && errno != ENOENT) {
        throw Failure("Cannot remove " + JournalOf(folder).string() + ": " + std::strerror(errno));
    }
    RemoveFolder(folder);
}

} // namespace

void StagedDirectory::SetStepHook(std::function<void()> hook) {
    StepHook() = std::move(hook);
}

void StagedDirectory::Recover(const fs::path& target, const Finished& finished) {
    const fs::path folder = target / FolderName;
    if (KindOf(folder) == Kind::None) {
        return;
    }
    if (KindOf(folder) == Kind::Directory) {
        if (std::optional<std::string> note = ReadJournal(folder)) {
            if (KindOf(StagedOf(folder)) == Kind::Directory) {
                Merge(StagedOf(folder), target, ReplacedOf(folder), nullptr);
            }
            Finish(folder, finished, *note);
            return;
        }
    }
    RemoveFolder(folder);
}

// folder_ is built from target_ and staging_ from folder_, so the members must stay declared in
// that order.
StagedDirectory::StagedDirectory(fs::path target, Finished finished)
    : target_(std::move(target)), folder_(target_ / FolderName), staging_(StagedOf(folder_)),
      finished_(std::move(finished)) {
    if (KindOf(target_) == Kind::None) {
        MakeDirectories(target_);
        madeTarget_ = true;
    } else {
        Recover(target_, finished_);
    }
    MakeDirectories(staging_);
}

StagedDirectory::~StagedDirectory() {
    if (committed_) {
        return;
    }
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    if (madeTarget_ && fs::is_empty(target_, ignored)) {
        fs::remove(target_, ignored);
    }
}

void StagedDirectory::Commit(const std::string& note) {
    if (committed_) {
        throw Failure("The staged files of " + target_.string() + " are in place already");
    }
    // Outside the try block: when this fails nothing has moved, and the destructor clears the
    // staging folder.
    WriteJournal(folder_, note);
    std::vector<Move> moves;
    try {
        Merge(staging_, target_, ReplacedOf(folder_), &moves);
    } catch (const std::exception& e) {
        try {
            // Newest first. Replacing a file x records x to replaced/x, then staged/x to x; going
            // back, the new x returns to staged before the old one takes its place again.
            for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
                Rename(it->To, it->From);
            }
            Step();
            // The journal must go, or the next Recover would complete the commit that is reported
            // here as undone.
            if (::unlink(JournalOf(folder_).c_str()) != 0) {
                throw Failure(std::strerror(errno));
            }
        } catch (const std::exception& undo) {
            // The journal stays, so the next start completes the swap.
            committed_ = true;
            throw Failure("Cannot put the new files into " + target_.string() + ": " + e.what() +
                          "; undoing failed too (" + undo.what() + "), so the next start completes it");
        }
        throw Failure("Cannot put the new files into " + target_.string() + ": " + e.what() +
                      "; the content stays as it was");
    }
    // Set before Finish, so that if it throws, the destructor keeps the folder and its journal for
    // Recover.
    committed_ = true;
    Finish(folder_, finished_, note);
}

} // namespace platform
