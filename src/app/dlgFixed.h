#pragma once
// The four constraint dialogs of the Mark menu: fixed atoms and the distance,
// angle and torsion restraints. Each edits a temporary list (the restraint
// dialogs keep theirs in the constraint store beside the live list), filled on
// opening from the live constraints and the atoms picked in the view; Accept
// makes it live, Cancel (also Escape or the window's close button) throws it
// away.

#include <QDialog>
#include <QStringList>

#include <array>
#include <vector>

class Atom;
class Fixed;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStringListModel;

class dlgFixAtoms : public QDialog {
    Q_OBJECT

public:
    dlgFixAtoms(QWidget* parent, Atom* atom, Fixed* fixed);

    void init_fix_atoms();
    void update_list();

    QListView* list_view() const { return list; }
    QStringList lines() const;
    QPushButton* accept_button() const { return acceptButton; }
    QPushButton* cancel_button() const { return closeButton; }
    QPushButton* add_button() const { return addButton; }
    QPushButton* delete_button() const { return deleteButton; }

public slots:
    void accept_fix_atoms();
    void cancel_fix_atoms();
    void add_fix_atoms();
    void delete_fix_atoms();
    // Escape and the window's close button count as Cancel.
    void reject() override;

private:
    Atom* atom;
    Fixed* fixed;
    QPushButton* acceptButton;
    QPushButton* closeButton;
    QPushButton* addButton;
    QPushButton* deleteButton;
    QListView* list;
    QStringListModel* model;
    std::vector<int> tmp_atoms;
};

// The family of the three restraint dialogs: one entry holds `nAtoms` atoms,
// a value (Å or degrees) and, for distances and angles, a force constant.
class dlgRestraint : public QDialog {
    Q_OBJECT

public:
    void update_list();

    QListView* list_view() const { return list; }
    QStringList lines() const;
    QLabel* atoms_label() const { return atom_lbl; }
    QLineEdit* value_field() const { return value_txt; }
    QLineEdit* constant_field() const { return fcon_txt; }
    bool change_pending() const { return makeChange; }
    QPushButton* accept_button() const { return acceptButton; }
    QPushButton* cancel_button() const { return closeButton; }
    QPushButton* add_button() const { return addButton; }
    QPushButton* delete_button() const { return deleteButton; }
    QPushButton* edit_button() const { return editButton; }
    QPushButton* update_button() const { return updateButton; }

public slots:
    void update_atoms();
    void reject() override;

protected:
    struct Entry {
        std::array<int, 4> at{{-1, -1, -1, -1}};
        double value = 0.0;
        double fcon = 0.0;
    };
    // The kind's own texts, in the order of the dialog.
    struct Texts {
        QString title, add, del, edit, atomsInitial, header, valueLabel, constLabel, pendingTitle,
            pendingText, valueName;
    };
    dlgRestraint(QWidget* parent, Atom* atom, Fixed* fixed, int nAtoms, bool hasConstant,
                 const Texts& texts);

    // The kind's access to its lists in the constraint store.
    virtual void load_live() = 0;
    virtual int tmp_count() const = 0;
    virtual Entry tmp_entry(int n) const = 0;
    virtual void tmp_append(const Entry& e) = 0;
    virtual void tmp_update(const Entry& e) = 0;
    virtual void tmp_delete(int n) = 0;
    virtual void tmp_clear() = 0;
    virtual void commit() = 0;
    virtual double measure(const std::array<int, 4>& at) const = 0;
    // Whether Update may apply this value (distances and angles above 0).
    virtual bool value_allowed(double v) const = 0;

    void open_list();
    void add_entry();
    void delete_entry();
    void edit_entry();
    void accept_entries();
    void cancel_entries();

    Atom* atom;
    Fixed* fixed;
    int nAtoms;
    bool hasConstant;
    Texts texts;
    std::array<int, 4> edit_atoms{{-1, -1, -1, -1}};
    bool makeChange = false;
    QPushButton* acceptButton;
    QPushButton* closeButton;
    QPushButton* addButton;
    QPushButton* deleteButton;
    QPushButton* editButton;
    QPushButton* updateButton;
    QListView* list;
    QStringListModel* model;
    QLabel* atom_lbl;
    QLineEdit* value_txt;
    QLineEdit* fcon_txt = nullptr;
};

class dlgFixDist : public dlgRestraint {
    Q_OBJECT

public:
    dlgFixDist(QWidget* parent, Atom* atom, Fixed* fixed);
    void init_fixdist() { open_list(); }

public slots:
    void accept_fixdist() { accept_entries(); }
    void cancel_fixdist() { cancel_entries(); }
    void add_fixdist() { add_entry(); }
    void delete_fixdist() { delete_entry(); }
    void edit_fixdist() { edit_entry(); }

protected:
    void load_live() override;
    int tmp_count() const override;
    Entry tmp_entry(int n) const override;
    void tmp_append(const Entry& e) override;
    void tmp_update(const Entry& e) override;
    void tmp_delete(int n) override;
    void tmp_clear() override;
    void commit() override;
    double measure(const std::array<int, 4>& at) const override;
    bool value_allowed(double v) const override { return v > 0.0; }
};

class dlgFixAngle : public dlgRestraint {
    Q_OBJECT

public:
    dlgFixAngle(QWidget* parent, Atom* atom, Fixed* fixed);
    void init_fixangle() { open_list(); }

public slots:
    void accept_fixangle() { accept_entries(); }
    void cancel_fixangle() { cancel_entries(); }
    void add_fixangle() { add_entry(); }
    void delete_fixangle() { delete_entry(); }
    void edit_fixangle() { edit_entry(); }

protected:
    void load_live() override;
    int tmp_count() const override;
    Entry tmp_entry(int n) const override;
    void tmp_append(const Entry& e) override;
    void tmp_update(const Entry& e) override;
    void tmp_delete(int n) override;
    void tmp_clear() override;
    void commit() override;
    double measure(const std::array<int, 4>& at) const override;
    bool value_allowed(double v) const override { return v > 0.0; }
};

class dlgFixTor : public dlgRestraint {
    Q_OBJECT

public:
    dlgFixTor(QWidget* parent, Atom* atom, Fixed* fixed);
    void init_fixtor() { open_list(); }

public slots:
    void accept_fixtor() { accept_entries(); }
    void cancel_fixtor() { cancel_entries(); }
    void add_fixtor() { add_entry(); }
    void delete_fixtor() { delete_entry(); }
    void edit_fixtor() { edit_entry(); }

protected:
    void load_live() override;
    int tmp_count() const override;
    Entry tmp_entry(int n) const override;
    void tmp_append(const Entry& e) override;
    void tmp_update(const Entry& e) override;
    void tmp_delete(int n) override;
    void tmp_clear() override;
    void commit() override;
    double measure(const std::array<int, 4>& at) const override;
    bool value_allowed(double) const override { return true; }
};
