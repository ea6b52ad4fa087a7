#include "gui/controls/accessible_widgets.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QItemSelectionModel>
#include <QRadioButton>

#include <algorithm>

namespace orv {

namespace {

// "&Save" reads "Save"; "&&" is a literal ampersand.
QString WithoutMnemonic(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 >= text.size())
                break;
            ++i;
        }
        plain += text[i];
    }
    return plain;
}

// A radio button or check box: its role, its checked state, and a toggle that clicks.
class CAccessibleChoice : public QAccessibleWidget {
public:
    CAccessibleChoice(QAbstractButton* button, QAccessible::Role role) : QAccessibleWidget(button, role) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return WithoutMnemonic(Button()->text());
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = Button()->isChecked();
        if (const auto* box = qobject_cast<const QCheckBox*>(Button()))
            s.checkStateMixed = box->checkState() == Qt::PartiallyChecked;
        s.pressed = Button()->isDown();
        return s;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled())
            names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == toggleAction() || action == pressAction()) {
            // The handlers listen for clicks: a toggle from a screen reader is a click.
            if (widget()->isEnabled())
                Button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString& action) const override {
        if (action == toggleAction())
            return {QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
};

// Keeps the chosen entry of a drop-down list selected in the list that drops down, also while
// that list is closed, and tells screen readers when the chosen entry changes.
//
// Qt selects an entry of the popup's list only when the popup opens, and leaves there the entry
// last highlighted, chosen or not. Over AT-SPI the chosen entry of a drop-down list is the
// selected item (STATE_SELECTED) of its list, so that selection must follow the chosen entry at
// all times; Qt 6.4 offers no Selection interface to ask instead. Qt's list announces its
// selection changes (object:state-changed:selected), and Qt the drop-down list's value changes
// (a name change and object:selection-changed on it); the change of its text, which is the
// chosen entry, is told here (object:text-changed).
class CDropListChoice : public QObject {
public:
    // Once per drop-down list; the watcher lives as long as the list.
    static void Attach(QComboBox* combo) {
        if (!combo->findChild<QObject*>(ObjectName(), Qt::FindDirectChildrenOnly))
            new CDropListChoice(combo);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The popup closed: an entry highlighted and not chosen (Escape) is no longer selected.
        // After the events in hand, which may still choose the highlighted entry (Enter), so
        // that the selection does not step back to the old choice on the way.
        if (event->type() == QEvent::Hide && watched == m_combo->view())
            QMetaObject::invokeMethod(this, &CDropListChoice::Update, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    explicit CDropListChoice(QComboBox* combo)
        : QObject(combo), m_combo(combo), m_text(combo->currentText()) {
        setObjectName(ObjectName());
        connect(combo, &QComboBox::currentIndexChanged, this, &CDropListChoice::Update);
        QAbstractItemModel* model = combo->model();
        connect(model, &QAbstractItemModel::modelReset, this, &CDropListChoice::Update);
        connect(model, &QAbstractItemModel::rowsInserted, this, &CDropListChoice::Update);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &CDropListChoice::Update);
        connect(model, &QAbstractItemModel::rowsMoved, this, &CDropListChoice::Update);
        connect(model, &QAbstractItemModel::layoutChanged, this, &CDropListChoice::Update);
        connect(model, &QAbstractItemModel::dataChanged, this, &CDropListChoice::Update);
        if (combo->view())
            combo->view()->installEventFilter(this);
        SelectChosen();
    }

    static QString ObjectName() { return QStringLiteral("orv-drop-list-choice"); }

    void Update() {
        SelectChosen();
        const QString text = m_combo->currentText();
        if (text == m_text)
            return;
        QAccessibleTextUpdateEvent event(m_combo, 0, m_text, text);
        m_text = text;
        QAccessible::updateAccessibility(&event);
    }

    // While the popup is open its list's selection is the highlighted entry, as Qt keeps it.
    void SelectChosen() {
        QAbstractItemView* view = m_combo->view();
        QItemSelectionModel* selection = view ? view->selectionModel() : nullptr;
        if (!selection || view->isVisible())
            return;
        const QModelIndex chosen = m_combo->model()->index(m_combo->currentIndex(), m_combo->modelColumn(),
                                                           m_combo->rootModelIndex());
        if (!chosen.isValid()) {
            if (selection->hasSelection())
                selection->clearSelection();
            return;
        }
        if (selection->isSelected(chosen) && selection->selectedIndexes().size() == 1)
            return;
        // Not the current index: that would also move Qt's highlighted entry (highlighted()).
        selection->select(chosen, QItemSelectionModel::ClearAndSelect);
    }

    QComboBox* m_combo;
    QString m_text; // the chosen entry's text last told
};

// A drop-down list without an edit field: named by its label, its value and its text the chosen
// entry, its one child the list that drops down (in which the chosen entry is selected).
class CAccessibleDropList : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit CAccessibleDropList(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {
        CDropListChoice::Attach(combo);
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    int childCount() const override { return Combo()->view() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && Combo()->view() ? QAccessible::queryAccessibleInterface(Combo()->view())
                                             : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && Combo()->view() && child->object() == Combo()->view() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return Combo()->currentText();
        return QAccessibleWidget::text(t); // the name: the accessible name, else the buddy label
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = Combo()->view() && Combo()->view()->isVisible();
        return s;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            if (Combo()->view() && Combo()->view()->isVisible())
                Combo()->hidePopup();
            else
                Combo()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    // The text: the chosen entry, read only, without caret or selection. Over AT-SPI Qt 6.4 shows
    // no value for a drop-down list; screen readers read a text. The name stays the label.
    QString text(int startOffset, int endOffset) const override {
        const QString chosen = Combo()->currentText();
        const qsizetype start = std::clamp<qsizetype>(startOffset, 0, chosen.size());
        const qsizetype end =
            endOffset < 0 ? chosen.size() : std::clamp<qsizetype>(endOffset, start, chosen.size());
        return chosen.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Combo()->currentText().size()); }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = offset < 0 ? 0 : characterCount();
        return {};
    }

private:
    QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* AccessibleWidgetFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QRadioButton")) {
        if (auto* radio = qobject_cast<QRadioButton*>(object))
            return new CAccessibleChoice(radio, QAccessible::RadioButton);
    } else if (className == QLatin1String("QCheckBox")) {
        if (auto* box = qobject_cast<QCheckBox*>(object))
            return new CAccessibleChoice(box, QAccessible::CheckBox);
    } else if (className == QLatin1String("QComboBox")) {
        if (auto* combo = qobject_cast<QComboBox*>(object); combo && !combo->isEditable())
            return new CAccessibleDropList(combo);
    }
    return nullptr;
}

} // namespace

void InstallAccessibleWidgets() {
    static const bool installed = [] {
        QAccessible::installFactory(&AccessibleWidgetFactory);
        return true;
    }();
    (void)installed;
}

} // namespace orv
