// A private X display for the tests that drive a real program as a person would: Xvfb on a free
// display number, and xdotool for the mouse and the keyboard, each call bounded in time.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

class CXvfbDisplay {
public:
    // Starts Xvfb on the first free display and waits, at most the bound, until it takes connections;
    // then points DISPLAY at it and switches Qt to it for the programs that the test starts.
    explicit CXvfbDisplay(std::chrono::seconds bound = std::chrono::seconds(20));
    // Ends the server and waits for it.
    ~CXvfbDisplay();
    CXvfbDisplay(const CXvfbDisplay&) = delete;
    CXvfbDisplay& operator=(const CXvfbDisplay&) = delete;

    bool Started() const { return !m_strName.empty(); }
    // ":N", or empty when the server did not come up.
    const std::string& Name() const { return m_strName; }
    const std::string& GetError() const { return m_strError; }

private:
    pid_t m_pid = 0;
    std::string m_strName;
    std::string m_strError;
};

// Where a window is on the screen: position and size in pixels.
struct CScreenRect {
    int x = 0, y = 0, cx = 0, cy = 0;
    bool operator==(const CScreenRect&) const = default;
};

// xdotool on the display that DISPLAY names. Keys are xdotool's names ("alt+f", "Return", "Down").
class CXdotool {
public:
    // Runs xdotool with the arguments for at most a few seconds; its output, or nothing when it failed.
    static std::optional<std::string> Run(const std::vector<std::string>& args);

    // What a search pattern matches: a window's title, or its program's window class (pop-ups such as
    // menus and drop-down lists have no title of their own).
    enum class By { name, windowClass };

    // Waits, at most the bound, for a visible window that matches the regular expression and is not
    // nExcept; its id or 0. (xdotool's own --sync has no bound.)
    static unsigned long WaitForWindow(const std::string& strPattern, By by = By::name,
                                       unsigned long nExcept = 0,
                                       std::chrono::milliseconds bound = std::chrono::seconds(30));
    // The visible windows that match, oldest first.
    static std::vector<unsigned long> FindWindows(const std::string& strPattern, By by = By::name);
    // Waits, at most the bound, until no visible window but nExcept matches; true when none is left.
    static bool WaitForNoWindow(const std::string& strPattern, By by = By::name, unsigned long nExcept = 0,
                                std::chrono::milliseconds bound = std::chrono::seconds(30));
    // Waits, at most the bound, until the window has the keyboard focus of the display: keys pressed
    // before would go elsewhere.
    static bool WaitForFocus(unsigned long nWindow,
                             std::chrono::milliseconds bound = std::chrono::seconds(30));
    static std::optional<CScreenRect> Geometry(unsigned long nWindow);
    // Where the window is on the screen as the X server has it (xwininfo's absolute place): right also for
    // a window inside another program's window, whose offset Geometry counts twice.
    static std::optional<CScreenRect> ScreenRect(unsigned long nWindow);

    static bool Click(int x, int y);
    static bool MouseTo(int x, int y);
    // Presses the left button at one point, moves to the other in steps, a little past it and back, and
    // lets go there.
    static bool Drag(int x0, int y0, int x1, int y1);
    // Presses the keys one after the other, as a person would, with a short pause between them.
    static bool Keys(const std::vector<std::string>& keys);
    static bool Type(const std::string& strText);
};

// The output of a command line of the test's own making (run by the shell, for pipelines), or empty.
std::string ShellOutput(const std::string& strCommand);

// The pixels of the screen, row by row, each 0xRRGGBB.
struct CScreenImage {
    int cx = 0, cy = 0;
    std::vector<uint32_t> pixels;
    // 0xFFFFFFFF outside the screen.
    uint32_t At(int x, int y) const;
};

// The screen of the display that DISPLAY names as it is now (through xwd, bounded in time), or nothing.
std::optional<CScreenImage> CaptureScreen();

// A rectangle of the screen, in pixels.
struct CScreenArea {
    int x = 0, y = 0, cx = 0, cy = 0;
    bool operator==(const CScreenArea&) const = default;
};

// The bounds of the pixels of exactly the colour, or nothing when none has it.
std::optional<CScreenArea> FindColourArea(const CScreenImage& image, uint32_t cr);
// The screen, once the pixels of the colour fill a rectangle that stays as it is from one capture to the
// next (a window has drawn a background of that colour and stopped changing it); area receives the
// rectangle. Nothing when that does not happen within the bound.
std::optional<CScreenImage> CaptureWhenSteady(uint32_t cr, CScreenArea& area,
                                              std::chrono::milliseconds bound = std::chrono::seconds(30));
