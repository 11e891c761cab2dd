#pragma once

#include <vector>

#include "TestEnvironment.h"
#include "core/Director.h"
#include "library/Library.h"
#include "library/LibraryItem.h"
#include "project/ProjectFileService.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A Library panel on two temporary roots whose prompts answer as the test says.
// The items of files, without the built-in stick figure every panel lists
// first (its path is "zelk").
template <typename Item> std::vector<Item*> fileItems(const std::vector<Item*>& items) {
    std::vector<Item*> files;
    for (Item* item : items)
        if (item->path() != QLatin1String("zelk"))
            files.push_back(item);
    return files;
}

class LibraryPanelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        included = folder.filePath(QStringLiteral("beside"));
        user = folder.filePath(QStringLiteral("Documents/Vexlora/Library"));
        panel.setRoots(included, user);
        panel.setRunners([this](const QString&) { return nextName; },
                         [this](const QString&) { return answerYes; },
                         [this](const QString& text, const QString&) { told << text; },
                         [this](const QString&) { return chosen; });
    }

    // A copy of the seed item at `relative` below `root`.
    QString item(const QString& root, const QString& relative) {
        const QString path = QDir(root).filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(QFile::copy(seedPath(), path)) << path.toStdString();
        return path;
    }
    static QString seedPath() {
        return testDataFolder() + QStringLiteral("/fuzz/library_item/seed-rich.vxlib");
    }
    // An item file with three preview pictures, written as the program writes items.
    static QString itemWithPreviews(const QString& path) {
        QList<QImage> reel;
        for (const QColor colour : {Qt::red, Qt::green, Qt::blue}) {
            QImage picture(160, 160, QImage::Format_ARGB32);
            picture.fill(colour);
            reel << picture;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(Director::instance()->projectFiles().saveItemToFile(
            {Frame()}, {}, {}, {}, path, reel.front(), reel));
        return path;
    }
    QStringList selectorEntries() const {
        QStringList entries;
        for (int i = 0; i < panel.categoryBox()->count(); ++i)
            entries << panel.categoryBox()->itemText(i);
        return entries;
    }

    QTemporaryDir folder;
    QString included;
    QString user;
    Library panel;
    QString nextName;
    bool answerYes = true;
    QStringList told;
    QStringList chosen;
};
