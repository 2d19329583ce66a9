// Walking the sample game's story in headless plays after chapter 1: a new start of the program
// on a finished play's save folder, and the scenes between the maps answered with real clicks
// (adventures read on, the intermission's NEXTSTAGE, the ending's question, the notices watched).
// What the walk met is kept in order, so that a play can check the story's course.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/scratch_folder.h"

namespace VDR {

class CGameMain;
class CHeadlessPlayer;

namespace test {

// A copy of a save folder that a play may change before it starts the program on it (the
// headless player's saveFolder), so that the folder a fixture left stays as it was for the
// other plays that start from it. Removed with the object.
class CSaveFolderCopy {
public:
    explicit CSaveFolderCopy(const std::filesystem::path& saves);

    const std::filesystem::path& Path() const { return m_folder.Path(); }

private:
    vdr_test::ScratchFolder m_folder;
};

// The name of a chapter id among the story's named chapters; the number when it has none.
std::string ChapterName(CGameMain& root, std::int32_t id);

// The share (0..1) of the pixels of a rectangle of the last frame that match a 24-bit BMP file
// of the sample game at the same place within tolerance (every second pixel each way); -1 when
// the file cannot be read.
double FrameMatchesPicture(CHeadlessPlayer& player, const std::string& bmpFile, int left, int top, int right,
                           int bottom, int tolerance = 12);

// Clicks the shown, active button named name anywhere under the top scene; false when none.
bool ClickSceneButton(CHeadlessPlayer& player, CGameMain& root, int frame, const std::string& name);

// Plays the scenes between the maps by clicks and keeps what it met.
class CStoryWalk {
public:
    // The adventure files read, in order.
    std::vector<std::string> adventures;
    // At each intermission that waited for the player: "current>next" chapter names.
    std::vector<std::string> intermissions;
    // The pictures of each notice scene, in order (an empty list: a notice that showed nothing).
    std::vector<std::vector<std::string>> notices;
    // Endings whose question was answered.
    int endings = 0;

    // Called while the map scene is on top (the map's driver); none: the walk waits.
    std::function<void(CHeadlessPlayer&, CGameMain&, int)> onMap;
    // Called when a notice picture has been shown for a while (the frame shows it whole).
    std::function<void(CHeadlessPlayer&, CGameMain&, const std::string&)> onNotice;
    // Called when the intermission's top menu waits; true: the walk clicks NEXTSTAGE.
    std::function<bool(CHeadlessPlayer&, CGameMain&, int)> onIntermission;
    // The ending's answer: true saves the clear data (YES), false leaves it (NO).
    bool saveAtEnding = false;

    // Call after every frame. Answers the scenes named above; false for any other scene, which
    // the play answers itself.
    bool Step(CHeadlessPlayer& player, CGameMain& root, int frame);

    // One line of what was met, for failure messages.
    std::string Describe() const;

private:
    int m_busyUntil = -1;
    int m_adventureFrames = 0;
    int m_noticeFrames = 0;
    int m_noticeShown = -1;
    bool m_inAdventure = false;
    bool m_inNotice = false;
    bool m_inIntermission = false;
    bool m_endingAnswered = false;
};

} // namespace test
} // namespace VDR
