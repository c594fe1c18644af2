#pragma once
// The names the game's code looks things up by: its scenes, and the scene objects that code finds
// by name (the level controller that zones, loads and scenery report to, and the on-screen
// controls that the autopilot and the headless runs press). Content spells them the same way.

class LevelController;

namespace SceneNames {

inline constexpr const char* kStart = "Start";  // the title screen, build index 0
inline constexpr const char* kMainMenu = "MainMenu";
inline constexpr const char* kPlayLevel = "PlayLevel";
inline constexpr const char* kEndScene = "EndScene";
inline constexpr const char* kTest = "Test";  // the crane sandbox

}  // namespace SceneNames

namespace ObjectNames {

inline constexpr const char* kLevelController = "LevelController";
// The result panel's buttons, the rank-up panel's next control and the opportunities box's
// continue control in the play scene.
inline constexpr const char* kMenuButton = "MenuButton";
inline constexpr const char* kReplayButton = "ReplayButton";
inline constexpr const char* kNextButton = "NextButton";
inline constexpr const char* kRankUpNext = "RankUpNext";
inline constexpr const char* kContinueButton = "ContinueButton";
inline constexpr const char* kGrabButton = "GrabButton";

}  // namespace ObjectNames

// The LevelController on the running scene's object named "LevelController"; none when there is
// no runtime, no such object or no controller on it.
LevelController* FindLevelController();
