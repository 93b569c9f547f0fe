// Fuzz target: the drive walk over a tree the input describes. The input is a program of steps, each
// a byte and what follows it: go down into a folder (made when new), go up, make a file, a link to a
// file made before, a link to a folder (above, itself, one made before) or one that names nothing
// that could be a file, a FIFO, a chain of up to 256 folders at once, or lock the folder (mode 0).
// Names take any bytes but "/" and NUL, up to 255 of them; the tree goes a few hundred levels deep,
// its paths far past PATH_MAX. It is built in a temporary folder (in memory where /dev/shm is) and
// walked on one thread and on three: each walk visits exactly the folders with files a model of the
// tree expects, in the walk's order, each with its regular files and links to them; no link to a
// folder is followed, nothing locked is read (for a user the lock stops), and no descriptor is left
// open.
#include "platform/files/native_path.h"
#include "search/core/folder_walk.h"
#include "support/folder_tree.h"
#include "support/split_walk_recording.h"

#include <QDir>
#include <QTemporaryDir>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

using namespace kelvane::search;

constexpr int kMaxDepth = 300;

void Check(bool holds) {
    if (!holds)
        std::abort();
}

// What the tree holds, as the walk should see it.
struct Node {
    enum Kind { Folder, File, FileLink, NotAFile }; // NotAFile: a FIFO, a folder link, a dangling link
    Kind kind = Folder;
    bool locked = false;
    std::vector<QByteArray> target;      // a file link's file: its names from the top
    std::map<QByteArray, Node> children; // a folder's entries, by their bytes as the walk sorts them
};

// The steps of the input, read byte by byte; 0 once it is used up.
class Steps {
public:
    Steps(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    // A name: mostly short, now and then near the longest a name may be.
    QByteArray name() {
        const std::uint8_t length = next();
        const int count = length < 240 ? 1 + length % 24 : 195 + (length - 240) * 4;
        QByteArray bytes;
        for (int i = 0; i < count; ++i) {
            const char c = char(next());
            bytes += c == '/' || c == '\0' ? char(c ^ 0x80) : c;
        }
        if (bytes == "." || bytes == "..")
            bytes += '_';
        return bytes;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_, at_ = 0;
};

// The tree made, folder by folder, with its model beside it.
class Builder {
public:
    explicit Builder(const QByteArray& top) : way_(top), top_(top) { stack_.push_back(&root_); }

    void run(Steps& steps) {
        while (steps.more()) {
            switch (steps.next() % 8) {
            case 0:
                down(steps.name());
                break;
            case 1:
                if (stack_.size() > 1 && way_.up()) {
                    stack_.pop_back();
                    names_.pop_back();
                }
                break;
            case 2:
                file(steps.name());
                break;
            case 3:
                fileLink(steps.name(), steps.next());
                break;
            case 4:
                notAFile(steps.name(), steps.next());
                break;
            case 5:
                if (const QByteArray name = steps.name(); isNew(name) && way_.fifo(name))
                    add(name, Node::NotAFile);
                break;
            case 6: {
                const QByteArray name = steps.name();
                for (int n = steps.next(); n >= 0 && down(name); --n) {
                }
                break;
            }
            default:
                if (stack_.size() > 1 && way_.permit(0))
                    stack_.back()->locked = true;
                break;
            }
        }
    }

    const Node& root() const { return root_; }

private:
    Node& here() { return *stack_.back(); }
    bool isNew(const QByteArray& name) { return !here().children.count(name); }
    Node& add(const QByteArray& name, Node::Kind kind) {
        Node& node = here().children[name];
        node.kind = kind;
        return node;
    }

    bool down(const QByteArray& name) {
        const auto found = here().children.find(name);
        if (int(stack_.size()) > kMaxDepth ||
            (found != here().children.end() && found->second.kind != Node::Folder))
            return false;
        if (!way_.down(name))
            return false;
        stack_.push_back(&add(name, Node::Folder));
        names_.push_back(name);
        if (way_.path().size() < PATH_MAX)
            folders_.push_back(way_.path());
        return true;
    }

    void file(const QByteArray& name) {
        if (!isNew(name) || !way_.file(name))
            return;
        add(name, Node::File);
        Made made{&here(), {}, names_};
        made.names.push_back(name);
        if (way_.path().size() + 1 + name.size() < PATH_MAX)
            made.path = way_.path() + '/' + name;
        files_.push_back(std::move(made));
    }

    // A link to a file made before: by its name when it lies in this folder, else by its path.
    void fileLink(const QByteArray& name, std::uint8_t which) {
        if (files_.empty() || !isNew(name))
            return;
        const Made& made = files_[which % files_.size()];
        const bool sibling = made.folder == &here();
        if ((!sibling && made.path.isEmpty()) || !way_.link(sibling ? made.names.back() : made.path, name))
            return;
        add(name, Node::FileLink).target = made.names;
    }

    // A link that leads to no file: to a folder (above, itself, one made before) or, by its
    // trailing "/", to nothing but a folder, whatever that name comes to hold.
    void notAFile(const QByteArray& name, std::uint8_t which) {
        if (!isNew(name))
            return;
        QByteArray target;
        switch (which % 4) {
        case 0:
            target = "..";
            break;
        case 1:
            target = ".";
            break;
        case 2:
            target = name + "-gone/";
            break;
        default:
            target = folders_.empty() ? top_ : folders_[(which / 4) % folders_.size()];
            break;
        }
        if (way_.link(target, name))
            add(name, Node::NotAFile);
    }

    kelvane::testing::FolderClimber way_;
    QByteArray top_;
    Node root_;
    std::vector<Node*> stack_; // root first
    // A file made: its folder, its path where a link can name it (shorter than PATH_MAX), and its
    // names from the top.
    struct Made {
        const Node* folder;
        QByteArray path;
        std::vector<QByteArray> names;
    };
    std::vector<QByteArray> names_;   // of the folders below the top
    std::vector<QByteArray> folders_; // the paths of those a link can name
    std::vector<Made> files_;
};

// A visit as one line: the folder (with its "/"), a NUL, and the files joined by "/".
QByteArray Line(const QByteArray& folder, const std::vector<QByteArray>& files) {
    return folder + '\0' + QByteArrayList(files.begin(), files.end()).join('/');
}

class Model {
public:
    Model(const Node& root, bool locksStop) : root_(root), locksStop_(locksStop) {}

    QByteArrayList visits(const QByteArray& top) const {
        QByteArrayList lines;
        QByteArray path = top + '/';
        walk(root_, path, lines);
        return lines;
    }

private:
    bool locked(const Node& node) const { return locksStop_ && node.locked; }

    // Whether a file link's file is reached: every folder on its way may be searched.
    bool reached(const std::vector<QByteArray>& names) const {
        const Node* node = &root_;
        for (const QByteArray& name : names) {
            if (locked(*node))
                return false;
            node = &node->children.at(name);
        }
        return node->kind == Node::File;
    }

    // path: the folder's, with its "/"; as it was when the walk returns.
    void walk(const Node& folder, QByteArray& path, QByteArrayList& lines) const {
        if (locked(folder))
            return; // cannot be opened
        std::vector<QByteArray> files;
        for (const auto& [name, node] : folder.children) {
            if (node.kind == Node::Folder) {
                const qsizetype end = path.size();
                path += name + '/';
                walk(node, path, lines);
                path.truncate(end);
            } else if (node.kind == Node::File || (node.kind == Node::FileLink && reached(node.target)))
                files.push_back(name);
        }
        if (!files.empty())
            lines.append(Line(path, files));
    }

    const Node& root_;
    const bool locksStop_;
};

int OpenDescriptors() {
    return int(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir folder(kelvane::testing::InMemoryTemplate(QStringLiteral("kelvane-walk")));
    if (!folder.isValid())
        return 0;
    const QByteArray top = kelvane::files::NativePath(folder.path()) + "/t";
    Check(kelvane::testing::RemoveTree(top));
    Check(QDir().mkdir(kelvane::files::PathFromNative(top)));
    Builder tree(top);
    Steps steps(data, size);
    tree.run(steps);

    const QByteArrayList expected = Model(tree.root(), ::geteuid() != 0).visits(top);
    const QString root = kelvane::files::PathFromNative(top);
    const int descriptors = OpenDescriptors();
    QByteArrayList one;
    Check(WalkFolders(root, {}, [&](const QByteArray& f, int, const std::vector<QByteArray>& files) {
              one.append(Line(f, files));
          }) == WalkEnd::Done);
    Check(one == expected);
    kelvane::testing::SplitWalkRecording split(Line);
    Check(WalkFoldersSplit(root, {}, 3, split.maker()) == WalkEnd::Done);
    Check(split.inWalkOrder() == expected);
    Check(OpenDescriptors() == descriptors);
    Check(kelvane::testing::RemoveTree(top));
    return 0;
}
