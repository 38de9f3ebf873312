// Where the programs find the show's data, from each working directory and
// program place, and where the user's own files go.
#include "resources/DataFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/TemporaryFolder.h"

namespace {

// Changes the working directory for the object's lifetime and changes back when it is destroyed.
// If getcwd fails, previous stays empty, so the restoring chdir fails as a reported expectation
// rather than silently.
class InFolder {
public:
    explicit InFolder(const std::string& folder) {
        char here[4096];
        if (getcwd(here, sizeof here)) previous = here;
        // A failed chdir is recorded as a test failure naming the folder. The object still exists,
        // and its destructor still tries to restore.
        EXPECT_EQ(chdir(folder.c_str()), 0) << folder;
    }
    ~InFolder() { EXPECT_EQ(chdir(previous.c_str()), 0); }

private:
    std::string previous;
};

// Overrides one environment variable for the object's lifetime, then restores the old value, or
// unsets the variable if there was none. Only the pointer to the name is kept, so the name must
// outlive the object; string literals are used here.
class Environment {
public:
    Environment(const char* name, const std::string& value) : name(name) {
        if (const char* old = std::getenv(name)) previous = old, hadValue = true;
        // The final 1 replaces any value already set.
        setenv(name, value.c_str(), 1);
    }
    ~Environment() {
        if (hadValue)
            setenv(name, previous.c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    std::string previous;
    bool hadValue = false;
};

const char config[] = "<demo/>\n";

TEST(DataFolder, EachPlaceInTurnAndOneLineNamingThemAllWhenNoneHoldsTheData) {
    TemporaryFolder root;
    // A data folder is marked only by holding demo.xml. installed/share/dozivi sits beside the
    // program's bin folder, which is where the installed row expects to find it.
    root.write("installed/share/dozivi/demo.xml", config);
    // bare has a bin folder but no share/dozivi, so the last-resort row's error lists
    // root/bare/share/dozivi as a place tried.
    root.write("bare/bin/.keep", "");
    root.write("data/demo.xml", config);
    root.write("given/demo.xml", config);
    root.write("empty/.keep", "");
    // Program paths are only used to derive places; the program files themselves are never
    // written.
    const std::string installedProgram = root.file("installed/bin/dozivi");
    const std::string bareProgram = root.file("bare/bin/dozivi");
    const std::string treeProgram = DOZIVI_BINARY_DIR "/demo/dozivi";
    // Each row is one lookup. A --data folder without demo.xml is an error on its own, even though
    // the working directory data holds one. With no program path, only the working directory is
    // listed.
    const struct {
        const char* what;
        const char* working;
        std::string given;
        std::string program;
        std::string folder;  // what is used; "" for the working directory
        std::string error;   // when nothing is found
    } rows[] = {
        {"the working directory first", "data", "", installedProgram, "", ""},
        {"the installed data", "empty", "", installedProgram, root.file("installed/share/dozivi"),
         ""},
        {"the build tree's data", "empty", "", treeProgram, DOZIVI_DATA_DIR, ""},
        {"--data over everything", "data", root.file("given"), installedProgram, root.file("given"),
         ""},
        {"--data naming the working directory", "data", ".", treeProgram, "", ""},
        {"--data without demo.xml", "data", root.file("empty"), installedProgram, "",
         "no \"demo.xml\" in \"" + root.file("empty") + "\", the folder --data names"},
        {"nothing anywhere", "empty", "", bareProgram, "",
         "cannot find the show's data: no \"demo.xml\" in the working directory (" +
             root.file("empty") + ") or " + root.file("bare/share/dozivi") +
             "; --data DIR names the folder that holds it"},
        {"an unknown program place", "empty", "", "", "",
         "cannot find the show's data: no \"demo.xml\" in the working directory (" +
             root.file("empty") + "); --data DIR names the folder that holds it"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Being inside the loop, each row starts from its own working directory, and the previous
        // one is back before the next row.
        InFolder in(root.file(row.working));
        DataFolder found;
        std::string error;
        const bool ok =
            DataFolder::find(DataFolder::placesFor(row.given, row.program), found, error);
        // Success and an empty error must agree; on failure the whole message is compared.
        EXPECT_EQ(ok, row.error.empty());
        EXPECT_EQ(error, row.error);
        if (ok) {
            EXPECT_EQ(found.folder(), row.folder);
        }
    }
}

TEST(DataFolder, TheUsersFilesStayOutOfAnInstalledDataFolder) {
    TemporaryFolder root;
    root.write("share/dozivi/demo.xml", config);
    root.write("Pictures/.keep", "");
    root.write("work/demo.xml", config);
    // Pointing the XDG variables into the temporary folder keeps the results independent of the
    // user's real configuration and pictures.
    const Environment configHome("XDG_CONFIG_HOME", root.file("config"));
    const Environment pictures("XDG_PICTURES_DIR", root.file("Pictures"));

    DataFolder installed;
    std::string error;
    {
        // root itself holds no demo.xml, so the explicitly named share/dozivi is what is found.
        InFolder in(root.path());
        ASSERT_TRUE(DataFolder::find(root.file("share/dozivi"), installed, error)) << error;
    }
    EXPECT_EQ(installed.file("demo.xml"), root.file("share/dozivi/demo.xml"));
    EXPECT_EQ(installed.userFile("look.xml"), root.file("config/dozivi/look.xml"));
    EXPECT_EQ(installed.picturesFolder(), root.file("Pictures"));
    EXPECT_TRUE(makeFolders(installed.userFolder()));

    // Working in a data folder of one's own, everything stays there.
    DataFolder own;
    {
        InFolder in(root.file("work"));
        // An empty name means the working directory, and its file names come back relative, with
        // no folder prefix.
        ASSERT_TRUE(DataFolder::find("", own, error)) << error;
    }
    EXPECT_EQ(own.file("demo.xml"), "demo.xml");
    EXPECT_EQ(own.userFile("look.xml"), "look.xml");
    EXPECT_EQ(own.picturesFolder(), "");

    // A pictures folder that is not there: the working directory.
    const Environment gone("XDG_PICTURES_DIR", root.file("gone"));
    // installed was found before this override, so the pictures folder is looked up at each call,
    // not fixed when the data folder was found.
    EXPECT_EQ(installed.picturesFolder(), "");
}

}  // namespace
