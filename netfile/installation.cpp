/*
 * Notes an unavailable reader program or an absent help file in the caller's InstallationCheck, so
 * one check can gather several problems.
 */
#include "netfile/installation.h"

#include "core/installpaths.h"
#include "jet/reader.h"

namespace korvane::netfile {

void checkReaderProgram(InstallationCheck &check)
{
    try {
        jet::probeReaderProgram(jet::readerProgramPath());
    } catch (const jet::ReaderUnavailable &e) {
        check.add(e.what(), true);
    }
}

std::string helpFilePath(const std::string &programDir)
{
    return core::findInstalledFile(programDir, core::InstalledPart::Data, helpFileName).path;
}

void checkHelpFile(InstallationCheck &check, const std::string &programDir)
{
    const core::InstalledFile help =
        core::findInstalledFile(programDir, core::InstalledPart::Data, helpFileName);
    // The path is usable even when nothing was found: it then names the expected place.
    if (!help.found)
        check.add(help.path + core::isMissing, false);
}

} // namespace korvane::netfile
