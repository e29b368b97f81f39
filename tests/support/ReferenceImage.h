#pragma once
// Compares a drawn image with a reviewed reference image within a
// tolerance: pixels whose channels differ by more than 80 count, and a small
// share may, as text antialiasing varies a little between builds of the
// font stack. A missing reference says where to review the image.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fixtures {

inline void ExpectMatchesReference(const QImage& actual, const std::filesystem::path& referenceDir,
                                   const std::filesystem::path& outDir, const std::string& name)
{
    namespace fs = std::filesystem;
    fs::create_directories(outDir);
    const fs::path out = outDir / (name + ".png");
    ASSERT_TRUE(actual.save(QString::fromStdString(out.string())));
    const fs::path ref = referenceDir / (name + ".png");
    QImage expected(QString::fromStdString(ref.string()));
    ASSERT_FALSE(expected.isNull()) << "no reference image; review " << out << " and copy it to " << ref;
    ASSERT_EQ(expected.size(), actual.size()) << name;
    QImage a = actual.convertToFormat(QImage::Format_RGB32), e = expected.convertToFormat(QImage::Format_RGB32);
    QImage diff(a.size(), QImage::Format_RGB32);
    diff.fill(Qt::white);
    long long bad = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pe = reinterpret_cast<const QRgb*>(e.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            int d = std::max({std::abs(qRed(pa[x]) - qRed(pe[x])), std::abs(qGreen(pa[x]) - qGreen(pe[x])),
                              std::abs(qBlue(pa[x]) - qBlue(pe[x]))});
            if (d > 80) {
                ++bad;
                diff.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    }
    const double share = static_cast<double>(bad) / (static_cast<double>(a.width()) * a.height());
    const fs::path diffPath = outDir / (name + "-diff.png");
    if (share > 0.002) diff.save(QString::fromStdString(diffPath.string()));
    EXPECT_LE(share, 0.002) << name << ": " << bad << " pixels differ; see " << diffPath;
}

} // namespace fixtures
