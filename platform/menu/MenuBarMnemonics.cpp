// The keyboard's letters on a frame's menu bar: Alt and a letter that several titles share open the first
// of them, and the letter again goes on to the next.
#include "platform/menu/MenuBarMnemonics_p.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcutEvent>

namespace {

// The letter that an item's text marks with "&", in upper case; none for "&&" or no mark.
QChar MnemonicOf(const QString& strText) {
    for (qsizetype i = 0; i + 1 < strText.size(); ++i) {
        if (strText[i] != u'&')
            continue;
        if (strText[i + 1] != u'&')
            return strText[i + 1].toUpper();
        ++i;
    }
    return QChar();
}

bool IsChoosable(const QAction* pAction) {
    return pAction->isVisible() && pAction->isEnabled() && !pAction->isSeparator();
}

// Watches the bar's shortcuts and its pop-ups' keys. Qt takes turns among titles that share a letter
// from one press of Alt and the letter to the next, and drops a letter that the open pop-up lacks; a
// letter that an item of the open pop-up carries stays the item's.
class CMenuBarMnemonics : public QObject {
public:
    explicit CMenuBarMnemonics(QMenuBar* pBar) : QObject(pBar), m_pBar(pBar) {}

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        if (pObject == m_pBar && pEvent->type() == QEvent::Shortcut) {
            auto* pShortcut = static_cast<QShortcutEvent*>(pEvent);
            const QKeySequence keys = pShortcut->key();
            if (!pShortcut->isAmbiguous() || keys.isEmpty())
                return false;
            return OpenNextTitle(QChar(keys[0].key()).toUpper(), true);
        }
        if (pEvent->type() != QEvent::KeyPress)
            return false;
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        auto* pMenu = qobject_cast<QMenu*>(pObject);
        const Qt::KeyboardModifiers modifiers = pKey->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        if (!pMenu || (modifiers != Qt::NoModifier && modifiers != Qt::AltModifier) ||
            pKey->text().size() != 1)
            return false;
        const QChar ch = pKey->text().at(0).toUpper();
        for (const QAction* pAction : pMenu->actions())
            if (IsChoosable(pAction) && MnemonicOf(pAction->text()) == ch)
                return false;
        return OpenNextTitle(ch, false);
    }

private:
    // The next choosable title after the active one that carries the letter, wrapping around; the first
    // one when bFromStart.
    QAction* NextTitle(QChar ch, bool bFromStart) const {
        const QList<QAction*> titles = m_pBar->actions();
        const qsizetype nCount = titles.size();
        const qsizetype nActive = bFromStart ? -1 : titles.indexOf(m_pBar->activeAction());
        for (qsizetype k = 1; k <= nCount; ++k) {
            QAction* pTitle = titles[(nActive + k + nCount) % nCount];
            if ((bFromStart || pTitle != m_pBar->activeAction()) && IsChoosable(pTitle) &&
                MnemonicOf(pTitle->text()) == ch)
                return pTitle;
        }
        return nullptr;
    }

    // Opens the next title with the letter, its first item highlighted as Alt and a letter leave it.
    bool OpenNextTitle(QChar ch, bool bFromStart) {
        if (!ch.isLetterOrNumber())
            return false;
        QAction* pNext = NextTitle(ch, bFromStart);
        if (!pNext)
            return false;
        m_pBar->setActiveAction(pNext);
        if (QMenu* pOpened = pNext->menu(); pOpened && pOpened->isVisible())
            for (QAction* pAction : pOpened->actions())
                if (IsChoosable(pAction)) {
                    pOpened->setActiveAction(pAction);
                    break;
                }
        return true;
    }

    QMenuBar* m_pBar; // the filter's parent
};

} // namespace

bool orvmenu::OpenMenuBarTitle(QMenuBar* pBar, QChar ch) {
    ch = ch.toUpper();
    if (!ch.isLetterOrNumber())
        return false;
    for (QAction* pTitle : pBar->actions()) {
        if (!IsChoosable(pTitle) || MnemonicOf(pTitle->text()) != ch)
            continue;
        // The pop-up grabs the keyboard, so its letters reach it wherever the focus was.
        pBar->window()->activateWindow();
        pBar->setActiveAction(pTitle);
        if (QMenu* pOpened = pTitle->menu(); pOpened && pOpened->isVisible())
            for (QAction* pAction : pOpened->actions())
                if (IsChoosable(pAction)) {
                    pOpened->setActiveAction(pAction);
                    break;
                }
        return true;
    }
    return false;
}

void orvmenu::WatchMenuBarMnemonics(QMenuBar* pBar) {
    auto* pWatcher = new CMenuBarMnemonics(pBar);
    pBar->installEventFilter(pWatcher);
    for (QAction* pTitle : pBar->actions())
        if (QMenu* pPopup = pTitle->menu())
            pPopup->installEventFilter(pWatcher);
}
