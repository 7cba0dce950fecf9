/*
 * Checks the paths chosen for recordings and words the first problem found as a line for the user.
 * Both checks refuse an empty or relative path before they ask the file system, and share
 * directoryProblem for the folder. The answers hold for the moment of the call, as nothing is
 * opened or created.
 */
#include "recordingSetup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>

namespace {

// Why the path cannot be written into as a directory, empty when it can.
wxString directoryProblem(const wxString& path)
{
    // stat follows symbolic links, so a link to a directory counts as one.
    struct stat status = {};
    if (::stat(path.fn_str(), &status) != 0)
        return "does not exist";
    if (!S_ISDIR(status.st_mode))
        return "is not a directory";
    // Creating a file in a directory takes search permission as well as write permission.
    if (::access(path.fn_str(), W_OK | X_OK) != 0)
        return "is not writable";
    return wxString();
}

} // namespace

wxString recordingDirectoryProblem(const wxString& directory)
{
    if (directory.empty())
        return "No output directory selected, recording mode canceled.\n";
    const wxString problem =
        wxFileName::DirName(directory).IsAbsolute() ? directoryProblem(directory) : wxString("is not an absolute path");
    if (problem.empty())
        return wxString();
    return wxString::Format("Output directory '%s' %s, recording mode canceled.\n", directory, problem);
}

wxString videoOutputFileProblem(const wxString& file)
{
    if (file.empty())
        return "No output file selected.\n";
    const wxFileName name(file);
    if (!name.IsAbsolute())
        return wxString::Format("The output file '%s' is not an absolute path.\n", file);
    struct stat status = {};
    // An existing file is judged by its own permission, without its folder; a path that stat
    // cannot reach is judged by the folder.
    if (::stat(file.fn_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return wxString::Format("The output file '%s' is a directory.\n", file);
        if (::access(file.fn_str(), W_OK) != 0)
            return wxString::Format("The output file '%s' is not writable.\n", file);
        return wxString();
    }
    const wxString folderProblem = directoryProblem(name.GetPath());
    if (folderProblem.empty())
        return wxString();
    return wxString::Format("The folder '%s' of the output file %s.\n", name.GetPath(), folderProblem);
}

TVideoOutputFileKind videoOutputFileKind(const wxString& file)
{
    // "clip.MP4" gives vofkOther.
    if (file.EndsWith(".mp4"))
        return vofkMP4;
    if (file.EndsWith(".m2v"))
        return vofkM2V;
    return vofkOther;
}
