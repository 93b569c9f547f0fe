// Replays a fuzz target's kept inputs (each one crashed it once) through its own entry, together
// with the inputs every parser must take: nothing, one byte, a run of zeros.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void feed(const QByteArray& bytes) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                           static_cast<std::size_t>(bytes.size()));
}

TEST(FuzzReplay, KeptInputsPassThrough) {
    feed(QByteArray());
    feed(QByteArray(1, '\xff'));
    feed(QByteArray(4096, '\0'));
    const QDir corpus(QStringLiteral(KELVANE_FUZZ_CORPUS));
    for (const QFileInfo& info : corpus.entryInfoList(QDir::Files, QDir::Name)) {
        SCOPED_TRACE(info.fileName().toStdString());
        QFile file(info.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        feed(file.readAll());
    }
}

} // namespace
