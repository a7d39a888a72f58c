/*
 * Checks which link schemes a desktop can open, first through the look-up over given folders and
 * then through the device's link handler that uses it. FakeDesktop writes a small tree of entries
 * and lists, some of which must count and some of which must not, and hands over the folders to
 * search. The handler test reaches the same tree through the XDG variables instead, so these must
 * be set before the device is built.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "platform/services/desktop_services.h"
#include "platform/store/memory_settings_store.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

// Which link schemes a desktop has a program for, as its entries and lists say.
namespace nimbrel::platform {
namespace {

namespace fs = std::filesystem;
using nimbrel::testing::ScopedEnv;
using nimbrel::testing::TempDir;

// The stream is a temporary that closes at the end of the statement, so the text is on disk before
// a look-up can read it.
void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// A session's folders: a user's and a system's applications, a user's configuration.
struct FakeDesktop {
  FakeDesktop() {
    const fs::path user = dir.path() / "data" / "applications";
    const fs::path system = dir.path() / "system" / "applications";
    writeFile(user / "mail.desktop",
              "[Desktop Entry]\nName=Mail\nMimeType=text/html;x-scheme-handler/mailto;\n");
    // Entries may sit in subfolders.
    writeFile(system / "kde" / "centre.desktop",
              "[Desktop Entry]\nName=Centre\nMimeType=x-scheme-handler/appstream\n");
    // A MimeType outside the main group names no program's types.
    writeFile(system / "browser.desktop",
              "[Desktop Entry]\nName=Browser\n[Desktop Action private]\n"
              "MimeType=x-scheme-handler/https;\n");
    // This has a proper MimeType line but not the .desktop suffix, so "notes" must stay out of the
    // result.
    writeFile(system / "notes.txt", "MimeType=x-scheme-handler/notes;\n");
    // The scheme is read from the key, while text/plain shows that a type which is not a scheme
    // handler is left out.
    writeFile(system / "mimeinfo.cache",
              "[MIME Cache]\nx-scheme-handler/magnet=torrent.desktop;\ntext/plain=edit.desktop;\n");
    // Of the three schemes only steam counts: irc has an empty list of programs, and market stands
    // among the removed associations.
    writeFile(dir.path() / "config" / "mimeapps.list",
              "[Default Applications]\nx-scheme-handler/steam=steam.desktop\n"
              "[Added Associations]\nx-scheme-handler/irc=;\n"
              "[Removed Associations]\nx-scheme-handler/market=store.desktop;\n");
    // The last folder is never made, so the look-up has to pass over a missing one without
    // failing.
    folders.applications = {user.string(), system.string(),
                            (dir.path() / "missing" / "applications").string()};
    folders.config = {(dir.path() / "config").string(), (dir.path() / "no-config").string()};
  }
  TempDir dir;
  HandlerFolders folders;
};

TEST(SchemeHandlers, EntriesAndListsNameTheSchemesWithAProgram) {
  FakeDesktop desktop;
  EXPECT_EQ(schemesWithHandlers(desktop.folders),
            (std::set<std::string>{"appstream", "magnet", "mailto", "steam"}));
  EXPECT_TRUE(schemesWithHandlers({}).empty());
}

TEST(SchemeHandlers, TheSessionsFoldersComeFromTheXdgVariablesAndTheirDefaults) {
  ScopedEnv dataHome("XDG_DATA_HOME", "/d");
  ScopedEnv dataDirs("XDG_DATA_DIRS", "/a:/b");
  ScopedEnv configHome("XDG_CONFIG_HOME", nullptr);
  ScopedEnv configDirs("XDG_CONFIG_DIRS", nullptr);
  ScopedEnv home("HOME", "/home/player");
  const HandlerFolders f = HandlerFolders::ofSession();
  EXPECT_EQ(f.applications,
            (std::vector<std::string>{"/d/applications", "/a/applications", "/b/applications"}));
  EXPECT_EQ(f.config, (std::vector<std::string>{"/home/player/.config", "/etc/xdg"}));
}

// The device's link handler, on a session made of the fake desktop's folders.
TEST(SchemeHandlers, TheDesktopsLinkHandlerAnswersFromTheLookUpWithoutWaitingForIt) {
  FakeDesktop desktop;
  for (bool opener : {true, false}) {
    SCOPED_TRACE(opener ? "with xdg-open" : "without xdg-open");
    const fs::path bin = desktop.dir.path() / (opener ? "bin" : "empty-bin");
    fs::create_directories(bin);
    if (opener) writeFile(bin / "xdg-open", "#!/bin/sh\n");
    // PATH holds this one folder, so an xdg-open installed on the machine cannot change the
    // answer. The variables are declared before the device and are therefore put back after it is
    // destroyed.
    ScopedEnv path("PATH", bin.string());
    ScopedEnv dataHome("XDG_DATA_HOME", (desktop.dir.path() / "data").string());
    ScopedEnv dataDirs("XDG_DATA_DIRS", (desktop.dir.path() / "system").string());
    ScopedEnv configHome("XDG_CONFIG_HOME", (desktop.dir.path() / "config").string());
    ScopedEnv configDirs("XDG_CONFIG_DIRS", (desktop.dir.path() / "no-config").string());
    MemorySettingsStore store;
    TempDir data;
    DesktopServices device(data.path().string(), store, true);
    UrlHandler* urls = device.services().urlHandler;
    ASSERT_NE(urls, nullptr);
    // Until the look-up is done every link is tried; it is done within moments.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // No program in the fake desktop opens market, so a true answer means that the look-up is
    // still running. The deadline turns a look-up that never ends into a failed check instead of a
    // hang.
    while (urls->canOpen("market") && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(urls->canOpen("market"));
    // Without xdg-open even a scheme that has a program cannot be opened.
    EXPECT_EQ(urls->canOpen("mailto"), opener);
    EXPECT_EQ(urls->canOpen("appstream"), opener);
    EXPECT_FALSE(urls->copyToClipboard("x")) << "a headless run has no clipboard";
  }
}

}  // namespace
}  // namespace nimbrel::platform
