/*
 * Keeps a combo box in step with the sprite library: each sprite entry carries its reference as
 * item data, and the action entries carry marker strings in the same slot. The constructor and
 * setRef fill or select silently, while a user's choice arrives through activate, which may
 * import, delete or promote before it settles on a reference. m_currentRef decides what is shown,
 * and the list is rebuilt or reselected from it. refChanged goes out once the list already
 * matches.
 */
#include "particles/ParticleSpriteCombo.h"

#include "particles/ParticleSpriteImportDialog.h"
#include "particles/ParticleSprites.h"

#include <QMessageBox>

namespace {

const QString defaultRef = QStringLiteral("builtin:circle");
const QString importAction = QStringLiteral("__import__");
const QString deleteAction = QStringLiteral("__delete__");
const QString promoteAction = QStringLiteral("__promote__");
constexpr int iconWidth = 22;

QString prefixOf(const QString& ref) {
    return ref.section(QLatin1Char(':'), 0, 0);
}

} // namespace

ParticleSpriteCombo::ParticleSpriteCombo(QWidget* parent)
    : QComboBox(parent) {
    setIconSize(QSize(iconWidth, iconWidth));
    runImport = [](QWidget* parent) {
        ParticleSpriteImportDialog dialog(parent);
        return dialog.exec() == QDialog::Accepted ? dialog.resultRef() : QString();
    };
    confirmDelete = [](QWidget* parent, const QString& name) {
        return QMessageBox::question(
                   parent, tr("Delete Sprite"),
                   tr("Delete \"%1\" from your sprites? Effects using it in other projects keep "
                      "their embedded copy once those projects are saved.")
                       .arg(name)) == QMessageBox::Yes;
    };
    rebuild();
    connect(this, &QComboBox::activated, this, &ParticleSpriteCombo::activate);
}

void ParticleSpriteCombo::setRef(const QString& ref) {
    const QString next = ref.isEmpty() ? defaultRef : ref;
    // The last menu entry depends on the prefix, so a move within one prefix to a listed sprite
    // needs no rebuild: builtin:star to builtin:glow just reselects, while builtin:star to a user:
    // sprite has to add the delete entry.
    const bool samePrefix = prefixOf(next) == prefixOf(m_currentRef);
    m_currentRef = next;
    if (samePrefix && findData(next) >= 0)
        reselect();
    else
        rebuild();
}

void ParticleSpriteCombo::rebuild() {
    // clear and addItem move the current index, which listeners must not take for a choice.
    const QSignalBlocker blocker(this);
    clear();
    const QColor tint(235, 235, 240);
    const auto addSprites = [&](const QStringList& refs, bool project) {
        for (const QString& ref : refs) {
            const ParticleSprite* sprite = findParticleSprite(ref);
            if (!sprite)
                continue;
            addItem(QIcon(particleSpriteThumbnail(ref, iconWidth, tint)),
                    project ? tr("%1 (in project)").arg(sprite->name) : sprite->name, ref);
        }
    };
    addSprites(builtinParticleSpriteIds(), false);
    for (const QString& prefix : {QStringLiteral("user:"), QStringLiteral("project:")}) {
        const QStringList refs = listParticleSpriteIds(prefix);
        if (refs.isEmpty())
            continue;
        insertSeparator(count());
        addSprites(refs, prefix == QLatin1String("project:"));
    }
    // A reference no sprite answers to gets an entry of its own, so reselect finds an index and
    // the stored reference survives.
    if (findData(m_currentRef) < 0)
        addItem(tr("(Missing sprite)"), m_currentRef);
    insertSeparator(count());
    addItem(tr("Import Image..."), importAction);
    if (m_currentRef.startsWith(QLatin1String("user:")))
        addItem(tr("Delete From My Sprites..."), deleteAction);
    else if (m_currentRef.startsWith(QLatin1String("project:")))
        addItem(tr("Save To My Sprites"), promoteAction);
    reselect();
}

void ParticleSpriteCombo::reselect() {
    const QSignalBlocker blocker(this);
    setCurrentIndex(findData(m_currentRef));
}

void ParticleSpriteCombo::pick(const QString& ref) {
    m_currentRef = ref;
    rebuild();
    emit refChanged(m_currentRef);
}

void ParticleSpriteCombo::activate(int index) {
    const QString data = itemData(index).toString();
    if (data == importAction) {
        const QString imported = runImport ? runImport(this) : QString();
        if (imported.isEmpty())
            reselect();
        else
            pick(imported);
    } else if (data == deleteAction) {
        // The pointer leads into the library, so the name is read before the deletion frees the
        // entry.
        const ParticleSprite* sprite = findParticleSprite(m_currentRef);
        if (confirmDelete && confirmDelete(this, sprite ? sprite->name : m_currentRef)) {
            deleteUserParticleSprite(m_currentRef);
            // The switch to the default comes after the removal, so the rebuilt list shows neither
            // the deleted sprite nor a missing entry for it.
            pick(defaultRef);
        } else {
            reselect();
        }
    } else if (data == promoteAction) {
        pick(promoteProjectParticleSprite(m_currentRef));
    } else if (data.isEmpty() || data == m_currentRef) {
        reselect();
    } else {
        // Compared before m_currentRef is overwritten, as both sides would match afterwards.
        const bool samePrefix = prefixOf(data) == prefixOf(m_currentRef);
        m_currentRef = data;
        if (!samePrefix)
            rebuild();
        emit refChanged(m_currentRef);
    }
}
