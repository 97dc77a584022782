// The demo as users install it: `cmake --install` into a prefix, and the .deb unpacked into a root with
// `dpkg-deb -x`. Each is started through its bin/pellucor from an unrelated folder and must show the
// default model and quit on E&xit; the installed files, desktop entry, metainfo, icons and copyright
// file are checked, and the package's control fields, file list, hardening and lintian's verdict.
// Nothing is installed system-wide.
#include <gtest/gtest.h>

#include "app/model_fit.h"
#include "model/normals.h"
#include "model/obj_model.h"
#include "tests/demo/demo_view.h"
#include "tests/support/ico_file.h"
#include "tests/support/x_server.h"

#include <X11/keysym.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using std::chrono::milliseconds;

const std::string kDeb = PELLUCOR_DEB; // empty in the sanitizer build, which is not packaged
const char* const kNoDeb = "the sanitizer build is not packaged; the normal build's suite tests the .deb";

// Every installed file below the prefix, and whether it is executable.
const std::map<std::string, bool> kFiles = {
    {"bin/pellucor", true},
    {"libexec/pellucor/pellucor", true},
    {"share/pellucor/model.obj", false},
    {"share/pellucor/AFTED___.TTF", false},
    {"share/applications/org.pellucor.pellucor.desktop", false},
    {"share/metainfo/org.pellucor.pellucor.metainfo.xml", false},
    {"share/icons/hicolor/16x16/apps/pellucor.png", false},
    {"share/icons/hicolor/32x32/apps/pellucor.png", false},
    {"share/icons/hicolor/48x48/apps/pellucor.png", false},
    {"share/icons/hicolor/128x128/apps/pellucor.png", false},
    {"share/icons/hicolor/256x256/apps/pellucor.png", false},
    {"share/man/man6/pellucor.6.gz", false},
    {"share/doc/pellucor/copyright", false},
    {"share/doc/pellucor/changelog.gz", false},
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

struct Output {
    int code = -1;
    std::string text; // stdout and stderr
};

Output Shell(const std::string& command) {
    Output out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        return out;
    }
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;) {
        out.text.append(buffer, n);
    }
    const int status = pclose(pipe);
    out.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// The package that holds an installed file, as dpkg knows it; empty when none does.
std::string OwnerOf(const std::string& path) {
    const Output owner = Shell("dpkg -S " + Quote(path));
    const size_t colon = owner.text.find(':');
    return owner.code == 0 && colon != std::string::npos ? owner.text.substr(0, colon) : std::string();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The regular files and links below `prefix`, as paths relative to it.
std::set<std::string> FilesUnder(const std::string& prefix) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
        if (!entry.is_directory()) {
            files.insert(entry.path().lexically_relative(prefix).string());
        }
    }
    return files;
}

std::set<std::string> Expected(const std::string& root = "") {
    std::set<std::string> files;
    for (const auto& [path, executable] : kFiles) {
        files.insert(root + path);
    }
    return files;
}

// The ways to get an installed tree. `Lay` leaves it in `work` and returns the prefix to start from.
enum class Way { Prefix, MovedPrefix, Deb };
struct Layout {
    const char* name;
    Way way;
};
void PrintTo(const Layout& layout, std::ostream* out) {
    *out << layout.name;
}

std::string Lay(Way way, const std::string& work) {
    if (way == Way::Deb) {
        const std::string root = work + "/root";
        Output x = Shell("dpkg-deb -x " + Quote(kDeb) + " " + Quote(root));
        EXPECT_EQ(x.code, 0) << x.text;
        // The font package it depends on, as installing the package would bring it.
        const fs::path font = root + PELLUCOR_FONT_SOURCE;
        std::error_code error;
        fs::create_directories(font.parent_path(), error);
        fs::create_symlink(PELLUCOR_FONT_SOURCE, font, error);
        EXPECT_FALSE(error) << error.message();
        return root + "/usr";
    }
    // A space in the path catches a launcher that does not quote it.
    const std::string prefix = work + "/opt/pellucor demo";
    Output install = Shell(Quote(PELLUCOR_CMAKE) + " --install " + Quote(PELLUCOR_BUILD_DIR) + " --prefix " +
                           Quote(prefix));
    EXPECT_EQ(install.code, 0) << install.text;
    if (way == Way::Prefix) {
        return prefix;
    }
    const std::string moved = work + "/elsewhere/moved tree";
    std::error_code error;
    fs::create_directories(fs::path(moved).parent_path(), error);
    fs::rename(prefix, moved, error);
    EXPECT_FALSE(error) << error.message();
    return moved;
}

class InstalledTree : public testing::TestWithParam<Layout> {
  protected:
    void SetUp() override {
        if (GetParam().way == Way::Deb && kDeb.empty()) {
            GTEST_SKIP() << kNoDeb;
        }
        prefix = Lay(GetParam().way, work.path());
        ASSERT_TRUE(fs::is_directory(prefix)) << prefix;
    }

    testx::TempDir work;
    std::string prefix;
};

// The picture of a PNG file's bytes as ARGB rows from the top, transparent pixels 0, as ico::Read gives
// them.
bool ReadPng(const std::string& bytes, ico::Picture& picture) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        return false;
    }
    image.format = PNG_FORMAT_BGRA; // little-endian words of 0xAARRGGBB
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.argb.assign(static_cast<size_t>(image.width) * image.height, 0);
    if (!png_image_finish_read(&image, nullptr, picture.argb.data(), 0, nullptr)) {
        return false;
    }
    for (uint32_t& p : picture.argb) {
        p = ico::Visible(p);
    }
    return true;
}

// The text of the first element that opens with `open`, up to its closing tag.
std::string Element(const std::string& xml, const std::string& open) {
    const size_t start = xml.find(open);
    const std::string name = open.substr(1, open.find_first_of(" >") - 1);
    const size_t end = start == std::string::npos ? start : xml.find("</" + name + ">", start);
    return end == std::string::npos ? "" : xml.substr(start + open.size(), end - start - open.size());
}

// A machine-readable copyright file: paragraphs of fields, a continuation line's leading space taken
// off and its lone "." read as an empty line. Empty when a line is neither a field nor a continuation.
using Paragraph = std::map<std::string, std::string>;
std::vector<Paragraph> ReadCopyright(const std::string& text) {
    std::vector<Paragraph> paragraphs(1);
    std::string* field = nullptr;
    for (const std::string& line : Lines(text)) {
        const size_t colon = line.find(": ");
        if (line.empty()) {
            paragraphs.emplace_back();
            field = nullptr;
        } else if (line[0] == ' ' && field) {
            *field += "\n" + (line == " ." ? std::string() : line.substr(1));
        } else if (line[0] != ' ' && colon != std::string::npos && colon > 0) {
            field = &paragraphs.back()[line.substr(0, colon)];
            *field = line.substr(colon + 2);
        } else {
            return {};
        }
    }
    std::erase_if(paragraphs, [](const Paragraph& p) { return p.empty(); });
    return paragraphs;
}

const Paragraph* WithField(const std::vector<Paragraph>& paragraphs, const std::string& name,
                           const std::string& value) {
    for (const Paragraph& p : paragraphs) {
        const auto field = p.find(name);
        if (field != p.end() && field->second.substr(0, field->second.find('\n')) == value) {
            return &p;
        }
    }
    return nullptr;
}

// Our files under the licence of LICENSE, the font under the terms its own package gives it.
void ExpectCopyright(const std::string& file) {
    const std::vector<Paragraph> ours = ReadCopyright(ReadFile(file));
    ASSERT_FALSE(ours.empty()) << file << " is not in the machine-readable form";
    EXPECT_EQ(ours[0].count("Format") ? ours[0].at("Format") : "",
              "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
    const Paragraph* all = WithField(ours, "Files", "*");
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->at("License"), "Expat");
    EXPECT_EQ(all->at("Copyright"), "2026 The Pellucor developers");
    // The licence's text, in a paragraph of its own.
    const auto expat = std::find_if(ours.begin(), ours.end(), [](const Paragraph& p) {
        return !p.count("Files") && p.count("License") && p.at("License").rfind("Expat\n", 0) == 0;
    });
    ASSERT_NE(expat, ours.end());
    const std::string licence = ReadFile(PELLUCOR_SOURCE_DIR "/LICENSE");
    ASSERT_NE(licence.find("Copyright (c) 2026 The Pellucor developers\n"), std::string::npos);
    const std::string permission = licence.substr(licence.find("Permission is hereby granted"));
    EXPECT_EQ(expat->at("License"), "Expat\n" + permission.substr(0, permission.size() - 1));

    const std::vector<Paragraph> fonts = ReadCopyright(ReadFile(PELLUCOR_FONT_NOTICE));
    const Paragraph* fontTerms = WithField(fonts, "Files", "*");
    const Paragraph* font = WithField(ours, "Files", "share/pellucor/AFTED___.TTF");
    ASSERT_NE(fontTerms, nullptr) << PELLUCOR_FONT_NOTICE;
    ASSERT_NE(font, nullptr);
    for (const char* name : {"Copyright", "License"}) {
        EXPECT_EQ(font->count(name) ? font->at(name) : "", fontTerms->at(name)) << "the font's " << name;
    }
}

using InstalledFiles = InstalledTree;

TEST_P(InstalledFiles, AreTheProgramItsDataAndValidDesktopFiles) {
    std::set<std::string> files = FilesUnder(prefix);
    if (GetParam().way == Way::Deb) {
        // The font package's file, which Lay puts beside the package's files.
        EXPECT_EQ(files.erase(fs::path(PELLUCOR_FONT_SOURCE).lexically_relative("/usr").string()), 1u);
    }
    EXPECT_EQ(files, Expected());
    for (const auto& [path, executable] : kFiles) {
        struct stat st = {};
        ASSERT_EQ(stat((prefix + "/" + path).c_str(), &st), 0) << path;
        EXPECT_EQ((st.st_mode & 0111) != 0, executable) << path;
    }
    EXPECT_TRUE(ReadFile(prefix + "/share/pellucor/model.obj") ==
                ReadFile(demo::RunDirectory() + "/model.obj"));
    // The package links to its font package's file; an installation of its own carries a copy.
    const std::string font = prefix + "/share/pellucor/AFTED___.TTF";
    if (GetParam().way == Way::Deb) {
        ASSERT_TRUE(fs::is_symlink(font));
        const fs::path target = fs::read_symlink(font);
        EXPECT_TRUE(target.is_relative()) << target;
        EXPECT_EQ((fs::path("/usr/share/pellucor") / target).lexically_normal(),
                  fs::path(PELLUCOR_FONT_SOURCE));
    } else {
        EXPECT_FALSE(fs::is_symlink(font));
        EXPECT_TRUE(ReadFile(font) == ReadFile(PELLUCOR_FONT_SOURCE));
    }
    ExpectCopyright(prefix + "/share/doc/pellucor/copyright");

    Output desktop =
        Shell("desktop-file-validate " + Quote(prefix + "/share/applications/org.pellucor.pellucor.desktop"));
    EXPECT_EQ(desktop.code, 0) << desktop.text;
    EXPECT_EQ(desktop.text, "");
    const std::string metainfoFile = prefix + "/share/metainfo/org.pellucor.pellucor.metainfo.xml";
    Output metainfo = Shell("appstreamcli validate --pedantic --no-net " + Quote(metainfoFile));
    EXPECT_EQ(metainfo.code, 0) << metainfo.text;
    for (const std::string& line : Lines(metainfo.text)) {
        EXPECT_FALSE(line.size() > 2 && line[1] == ':' && line[2] == ' ') << line;
    }
    const std::string xml = ReadFile(metainfoFile);
    EXPECT_NE(xml.find("<release version=\"" PELLUCOR_VERSION "\""), std::string::npos)
        << "the metainfo's releases must list this version";
    EXPECT_EQ(Element(xml, "<project_license>"), "MIT");
    EXPECT_EQ(Element(xml, "<developer_name>"), "The Pellucor developers");
    // Software centres find the menu entry by the component's id.
    const std::string desktopId = Element(xml, "<launchable type=\"desktop-id\">");
    EXPECT_EQ(desktopId, Element(xml, "<id>") + ".desktop");
    EXPECT_TRUE(fs::is_regular_file(prefix + "/share/applications/" + desktopId)) << desktopId;

    // The desktop icons come in their directories' sizes; those that the icon file has are its pictures.
    std::vector<ico::Picture> icoPictures;
    std::vector<std::string> icoPngs;
    ASSERT_TRUE(ico::Read(PELLUCOR_SOURCE_DIR "/resources/pellucor.ico", icoPictures, &icoPngs));
    for (const std::string& bytes : icoPngs) {
        ASSERT_TRUE(ReadPng(bytes, icoPictures.emplace_back()));
    }
    std::set<int> icoSizes;
    for (const ico::Picture& pic : icoPictures) {
        icoSizes.insert(pic.width);
    }
    EXPECT_EQ(icoSizes, (std::set<int>{16, 32, 48, 256}));
    for (int size : {16, 32, 48, 128, 256}) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        ico::Picture png;
        ASSERT_TRUE(ReadPng(ReadFile(prefix + "/share/icons/hicolor/" + name + "/apps/pellucor.png"), png))
            << name;
        EXPECT_EQ(png.width, size);
        EXPECT_EQ(png.height, size);
        bool drawn = false;
        for (uint32_t p : png.argb) {
            drawn = drawn || p != 0;
        }
        EXPECT_TRUE(drawn) << name << " is empty";
        for (const ico::Picture& pic : icoPictures) {
            if (pic.width == size) {
                EXPECT_EQ(png.argb, pic.argb) << name << " differs from the icon file's picture";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, InstalledFiles,
                         testing::Values(Layout{"Prefix", Way::Prefix}, Layout{"Deb", Way::Deb}),
                         [](const testing::TestParamInfo<Layout>& info) {
                             return std::string(info.param.name);
                         });

using InstalledProgram = InstalledTree;

TEST_P(InstalledProgram, StartsFromAnyFolderWithTheDefaultModelAndExits) {
    ASSERT_TRUE(testx::StartWindowManager());
    demo::ReferenceView reference;
    ASSERT_TRUE(reference.ok());
    ObjModel model;
    ASSERT_TRUE(model.Load((prefix + "/share/pellucor/model.obj").c_str()));
    demo::BareModel scene = demo::BareModel::From(model);
    const demo::Picture predicted = reference.Render(&scene, {}, demo::OverlayLines(7, 188, 242, 256));

    // The folder it is started from holds a model of its own, which must not be the one shown.
    testx::TempDir folder;
    std::ofstream(folder.path() + "/model.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    std::string command = prefix + "/bin/pellucor";
    if (GetParam().way == Way::MovedPrefix) {
        // As a link in a folder of the user's own on the PATH.
        command = work.path() + "/pellucor";
        fs::create_symlink(prefix + "/bin/pellucor", command);
    }

    testx::Program program;
    ASSERT_TRUE(program.Start(command, folder.path()));
    ASSERT_TRUE(program.WaitForWindow()) << program.Stderr();
    EXPECT_TRUE(program.WaitForTitle([](const std::string& t) { return t == "Pellucor"; }))
        << program.Title();
    ASSERT_TRUE(demo::WaitForClientArea(program));
    demo::Picture shown;
    demo::Difference difference =
        demo::WaitForPicture(program, predicted, {reference.FpsValueArea()}, milliseconds(20000), &shown);
    EXPECT_EQ(difference.count, 0) << difference.Describe();
    if (difference.count != 0) {
        shown.Save(testing::TempDir() + "installed_" + GetParam().name + ".ppm");
    }

    const testx::Rect client = program.ClientRect();
    program.Click(client.x + client.width / 2, client.y + client.height - 20);
    ASSERT_TRUE(program.WaitForFocus());
    program.Tap(XK_f, {XK_Alt_L});
    program.Tap(XK_x);
    EXPECT_EQ(program.WaitForExit(milliseconds(20000)), 0);
    const std::string errors = program.Stderr();
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
}

// The desktop entry's command, as a file manager runs it for "Open with": its %f becomes the file,
// here named relative to the folder it is started from, which the launcher leaves for the data folder.
TEST_P(InstalledProgram, DesktopEntryCommandOpensTheFileFittedToALeafAndLit) {
    ASSERT_TRUE(testx::StartWindowManager());
    demo::ReferenceView reference;
    ASSERT_TRUE(reference.ok());
    const std::string desktop = ReadFile(prefix + "/share/applications/org.pellucor.pellucor.desktop");
    EXPECT_NE(desktop.find("\nMimeType=model/obj;\n"), std::string::npos) << desktop;
    const size_t exec = desktop.find("\nExec=");
    ASSERT_NE(exec, std::string::npos) << desktop;
    std::istringstream words(desktop.substr(exec + 6, desktop.find('\n', exec + 1) - exec - 6));
    std::vector<std::string> arguments;
    for (std::string word; words >> word;) {
        arguments.push_back(word == "%f" ? "my model.obj" : word);
    }
    ASSERT_EQ(arguments,
              (std::vector<std::string>{"pellucor", "--fit", "--shade", "--materials", "my model.obj"}));
    arguments.erase(arguments.begin());

    // A unit triangle: --fit scales it by 4.8 and moves it into the middle of its leaf; --shade lights it.
    testx::TempDir folder;
    const char* const triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    std::ofstream(folder.path() + "/my model.obj") << triangle;
    ObjModel model;
    ASSERT_TRUE(model.Load((folder.path() + "/my model.obj").c_str()));
    model.SetScale(&model.objects[0], kFitSize, kFitSize, kFitSize);
    model.SetTranslation(&model.objects[0], kFitInset, 0.0f, kFitInset);
    ASSERT_TRUE(ComputeNormals(model));
    demo::BareModel scene = demo::BareModel::From(model);
    scene.lit = true;
    const demo::Picture predicted = reference.Render(
        &scene, {}, demo::OverlayLines(1, 3, 1, demo::VisibleCopies(demo::DefaultLeaves(), scene, {})));

    testx::Program program;
    ASSERT_TRUE(program.Start(prefix + "/bin/pellucor", folder.path(), {}, arguments));
    ASSERT_TRUE(program.WaitForWindow()) << program.Stderr();
    ASSERT_TRUE(demo::WaitForClientArea(program));
    demo::Picture shown;
    demo::Difference difference =
        demo::WaitForPicture(program, predicted, {reference.FpsValueArea()}, milliseconds(20000), &shown);
    EXPECT_EQ(difference.count, 0) << difference.Describe();
    if (difference.count != 0) {
        shown.Save(testing::TempDir() + "installed_open_" + GetParam().name + ".ppm");
    }
    program.Close();
    EXPECT_EQ(program.WaitForExit(milliseconds(20000)), 0);
    EXPECT_EQ(program.Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, InstalledProgram,
                         testing::Values(Layout{"Prefix", Way::Prefix},
                                         Layout{"MovedPrefixThroughLink", Way::MovedPrefix},
                                         Layout{"Deb", Way::Deb}),
                         [](const testing::TestParamInfo<Layout>& info) {
                             return std::string(info.param.name);
                         });

// The README's removal commands, as they stand there, on a prefix with a space in its path: nothing of
// ours is left, not even an empty folder, and what another program put there stays.
TEST(PrefixRemoval, TheReadmesCommandsLeaveOnlyWhatWasThere) {
    // The block that sets P, with P set to this prefix instead.
    std::string commands;
    bool inBlock = false;
    for (const std::string& line : Lines(ReadFile(PELLUCOR_SOURCE_DIR "/README.md"))) {
        if (line == "    P=~/.local") {
            inBlock = true;
        } else if (inBlock && line.rfind("    ", 0) == 0) {
            commands += line.substr(4) + "\n";
        } else if (inBlock) {
            break;
        }
    }
    ASSERT_NE(commands, "") << "README.md has no removal block that starts with P=~/.local";
    testx::TempDir work;
    const std::string prefix = Lay(Way::Prefix, work.path());
    const std::string other = prefix + "/share/applications/other.desktop";
    std::ofstream(other) << "[Desktop Entry]\n";
    const Output removal = Shell("set -e; P=" + Quote(prefix) + "\n" + commands);
    EXPECT_EQ(removal.code, 0) << commands << removal.text;
    std::set<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
        left.insert(entry.path().lexically_relative(prefix).string());
    }
    EXPECT_EQ(left,
              (std::set<std::string>{"share", "share/applications", "share/applications/other.desktop"}));
}

TEST(LauncherWithoutData, SaysSoAndFails) {
    testx::TempDir work;
    const std::string prefix = Lay(Way::Prefix, work.path());
    fs::remove_all(prefix + "/share/pellucor");
    Output run = Shell("cd / && " + Quote(prefix + "/bin/pellucor"));
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.text.find("pellucor: cannot enter the data folder"), std::string::npos) << run.text;
}

// The package's control fields, its files with their owners and modes, and lintian's verdict.
TEST(DebPackage, ControlFieldsFilesAndLintian) {
    if (kDeb.empty()) {
        GTEST_SKIP() << kNoDeb;
    }
    auto field = [](const std::string& name) {
        Output out = Shell("dpkg-deb -f " + Quote(kDeb) + " " + name);
        return out.code == 0 && !out.text.empty() ? out.text.substr(0, out.text.size() - 1) : std::string();
    };
    EXPECT_EQ(field("Package"), "pellucor");
    EXPECT_EQ(field("Version"), PELLUCOR_VERSION);
    EXPECT_EQ(field("Architecture") + "\n", Shell("dpkg --print-architecture").text);
    EXPECT_EQ(field("Section"), "graphics");
    EXPECT_NE(field("Maintainer"), "");
    EXPECT_NE(field("Description").find('\n'), std::string::npos) << "a synopsis and an extended description";

    // dpkg-shlibdeps' work: libc6 with its version, and for every library the program needs, the
    // package that holds it.
    const std::string depends = field("Depends");
    EXPECT_NE(depends.find("libc6 (>= "), std::string::npos) << depends;
    std::set<std::string> named;
    std::istringstream alternatives(depends);
    for (std::string part; std::getline(alternatives, part, ',');) {
        std::istringstream words(part);
        for (std::string word; words >> word;) {
            if (word != "|" && word[0] != '(' && word.back() != ')') {
                named.insert(word);
            }
        }
    }
    testx::TempDir root;
    ASSERT_EQ(Shell("dpkg-deb -x " + Quote(kDeb) + " " + Quote(root.path())).code, 0);
    Output needed = Shell("objdump -p " + Quote(root.path() + "/usr/libexec/pellucor/pellucor"));
    ASSERT_EQ(needed.code, 0) << needed.text;
    int libraries = 0;
    for (const std::string& line : Lines(needed.text)) {
        std::istringstream words(line);
        std::string tag, soname;
        if (!(words >> tag >> soname) || tag != "NEEDED") {
            continue;
        }
        ++libraries;
        // "libx11-6:amd64, libx11-6:i386: /usr/lib/.../libX11.so.6" for each file of that name.
        Output owners = Shell("dpkg -S " + Quote("*/" + soname));
        bool listed = false;
        for (const std::string& owner : Lines(owners.text)) {
            std::istringstream packages(owner.substr(0, owner.find(": ")));
            for (std::string p; std::getline(packages >> std::ws, p, ',');) {
                listed = listed || named.count(p.substr(0, p.find(':')));
            }
        }
        EXPECT_TRUE(listed) << soname << " comes from none of: " << depends << "\n" << owners.text;
    }
    EXPECT_GT(libraries, 3);
    // The font is the font package's file, and the overlay's "Arial" is the face of the recommended one.
    const std::string fontPackage = OwnerOf(PELLUCOR_FONT_SOURCE);
    ASSERT_NE(fontPackage, "");
    EXPECT_TRUE(named.count(fontPackage)) << depends;
    const Output arial = Shell("fc-match -f '%{file}' Arial");
    EXPECT_EQ(OwnerOf(arial.text), field("Recommends")) << arial.text;

    // "-rwxr-xr-x root/root 428 2026-12-22 06:57 ./usr/bin/pellucor"
    std::set<std::string> files;
    for (const std::string& line : Lines(Shell("dpkg-deb -c " + Quote(kDeb)).text)) {
        std::istringstream words(line);
        std::string mode, owner, size, date, time, path;
        ASSERT_TRUE(words >> mode >> owner >> size >> date >> time >> path) << line;
        EXPECT_EQ(owner, "root/root") << path;
        path = path.substr(2);
        if (mode[0] == 'd') {
            EXPECT_EQ(mode, "drwxr-xr-x") << path;
            continue;
        }
        files.insert(path);
        const auto known = kFiles.find(path.substr(4));
        const bool executable = known != kFiles.end() && known->second;
        if (path == "usr/share/pellucor/AFTED___.TTF") {
            EXPECT_EQ(mode, "lrwxrwxrwx") << "the font is a link to its package's file";
        } else {
            EXPECT_EQ(mode, executable ? "-rwxr-xr-x" : "-rw-r--r--") << path;
        }
    }
    EXPECT_EQ(files, Expected("usr/"));
}

// The program is built hardened and stripped bare, and lintian at its most pedantic has nothing to say
// of hardening, sections or fonts.
TEST(DebPackage, HardenedAndLintianClean) {
    if (kDeb.empty()) {
        GTEST_SKIP() << kNoDeb;
    }
    testx::TempDir root;
    ASSERT_EQ(Shell("dpkg-deb -x " + Quote(kDeb) + " " + Quote(root.path())).code, 0);
    // Control flow marks cannot be had on this system: its C library's start-up files lack them.
    const Output check =
        Shell("hardening-check --nocfprotection " + Quote(root.path() + "/usr/libexec/pellucor/pellucor"));
    EXPECT_EQ(check.code, 0) << check.text;
    std::set<std::string> passed;
    for (const std::string& line : Lines(check.text)) {
        const size_t colon = line.find(": yes");
        if (colon != std::string::npos) {
            passed.insert(line.substr(1, colon - 1));
        }
    }
    for (const char* wanted : {"Position Independent Executable", "Stack protected",
                               "Fortify Source functions", "Read-only relocations", "Immediate binding"}) {
        EXPECT_TRUE(passed.count(wanted)) << wanted << "\n" << check.text;
    }

    const Output lint = Shell("lintian --pedantic -I " + Quote(kDeb));
    EXPECT_EQ(lint.code, 0) << lint.text;
    for (const std::string& line : Lines(lint.text)) {
        EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
        EXPECT_NE(line.rfind("W: ", 0), 0u) << line;
        for (const char* family : {": hardening-", ": binary-has-unneeded-section", ": font-"}) {
            EXPECT_EQ(line.find(family), std::string::npos) << line;
        }
    }
}

} // namespace
