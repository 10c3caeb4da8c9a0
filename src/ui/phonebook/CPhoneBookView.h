#pragma once

#include "modem/PhonebookEntry.h"
#include "ui/dialogs/CSkinnedDialog.h"

#include <QString>

#include <cstdint>
#include <string>

class QComboBox;
class QProgressBar;
class QTreeWidgetItem;

namespace brivex {

class CDaoPbookDb;
class CDaoVcallDb;
class CEditEx;
class CEngine;
class CHoverButton;
class CInputBlocker;
class CKeptMessages;
class CKeptMessagesPane;
class CPhoneBookList;
class CPhoneBookTabs;
class CTextStatic;

// The phonebook and call-history window: lists, searches, adds, changes and
// deletes the entries kept in modem memory (the modem first, then the
// mirror in the database) and lists, searches and deletes call-history
// records, and (when the program keeps messages) lists, searches and
// deletes the kept received messages. Opened modally by the main window on
// the tab it asks for; the tab row switches between the three.
class CPhoneBookView : public CSkinnedDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 344;
    static constexpr int kHeight = 326;
    static constexpr int kBackgroundBitmap = 173;
    static constexpr std::uint8_t kKindPhonebook = 5;
    static constexpr std::int16_t kTabMemory = 1;
    static constexpr std::int16_t kTabHistory = 3;
    static constexpr std::int16_t kTabMessages = 4;
    // The window's place against the main window's top left corner.
    static constexpr int kLeftOfOwner = 80;
    static constexpr int kBelowOwner = 10;

    // `requestedTab` kTabHistory opens on the call history, kTabMessages on
    // the kept messages (when there is a store for them), anything else on
    // the phonebook.
    CPhoneBookView(CEngine& engine, CDaoPbookDb& pbook, CDaoVcallDb& vcall, int requestedTab, QWidget* parent,
                   CKeptMessages* kept = nullptr);
    ~CPhoneBookView() override;

    std::int16_t Tab() const { return m_tab; }
    int RowCount() const { return m_rowCount; }

    CPhoneBookList* List() const { return m_list; }
    CEditEx* FindField() const { return m_find; }
    QComboBox* FieldCombo() const { return m_field; }
    CEditEx* IndexField() const { return m_index; }
    CEditEx* NameField() const { return m_name; }
    CEditEx* NumberField() const { return m_number; }
    CTextStatic* CountLabel() const { return m_count; }
    CTextStatic* DetailLabel() const { return m_detail; }
    CHoverButton* MemoryButton() const;
    CHoverButton* TabButton(std::int16_t tab) const;
    CPhoneBookTabs* Tabs() const { return m_tabs; }
    CKeptMessagesPane* MessagesPane() const { return m_pane; }

    // A new message was kept while the window is open: the Messages tab is
    // marked, or its list refreshed when it is on show.
    void NoteNewMessage();
    bool MessagesMarked() const;
    CHoverButton* SearchButton() const { return m_search; }
    CHoverButton* DeleteButton() const { return m_delete; }
    CHoverButton* NewButton() const { return m_new; }
    CHoverButton* DeleteAllButton() const { return m_deleteAll; }
    CHoverButton* CloseButton() const { return m_close; }

public slots:
    void ShowMemoryTab();
    void ShowHistoryTab();
    void ShowMessagesTab();
    void OnSearch();
    void OnNew();
    void OnDelete();
    void OnDeleteAll();

private:
    void BuildControls();
    void PlaceControls();
    void ConnectControls();
    void ResetFields();
    // The controls of the phonebook and history tabs, which the Messages pane replaces.
    void ShowOwnControls(bool show);
    void FillCombo(bool memory);
    void ShowMemoryCount();
    void ShowHistoryCount(const char* format);
    void LoadMemoryRows();
    void LoadHistoryRows();
    void ShowRow(QTreeWidgetItem* item);
    void ClearEntryFields();
    void FocusField(CEditEx* field, bool clear);

    bool RunSearch(const std::string& field, const std::string& text);
    void SaveEntry();
    bool InsertEntry(std::int32_t index);
    bool ChangeEntry(std::int32_t index);
    // After the modem took the delete of a changed entry but not its new
    // form: the old form goes back, or the entry leaves the mirror and list.
    void RestoreEntry(std::int32_t index);
    // What became of one row of a delete run.
    enum class RowDelete { Stop, Skipped, Processed };
    // Stop when the user answered No (the run ends); Skipped when the store
    // was busy and nothing was touched.
    RowDelete DeleteRow(QTreeWidgetItem* item, bool& askPending);
    RowDelete DeleteEntryRow(QTreeWidgetItem* item, bool& askPending);
    RowDelete DeleteCallRow(QTreeWidgetItem* item, bool& askPending);
    void AfterRowDeleted(int position);
    bool ModemOk(std::uint16_t id, const void* argument);

    std::uint16_t MemoryCapacity() const;
    std::uint16_t CardCapacity() const;
    bool IsMemory() const { return m_tab == kTabMemory; }

    CEngine& m_engine;
    CDaoPbookDb& m_pbook;
    CDaoVcallDb& m_vcall;
    std::int16_t m_tab = kTabMemory;
    int m_requestedTab = -1;
    int m_rowCount = 0;
    bool m_deleting = false;
    CInputBlocker* m_input = nullptr;  // a save or a delete run holds the window's input back
    PhonebookEntry m_entry;  // the record a save sends to the modem

    CPhoneBookList* m_list = nullptr;
    CEditEx* m_find = nullptr;
    QComboBox* m_field = nullptr;
    CEditEx* m_index = nullptr;
    CEditEx* m_name = nullptr;
    CEditEx* m_number = nullptr;
    CTextStatic* m_count = nullptr;
    CTextStatic* m_detail = nullptr;
    QProgressBar* m_progress = nullptr;
    CHoverButton* m_close = nullptr;
    CPhoneBookTabs* m_tabs = nullptr;
    CKeptMessages* m_kept = nullptr;
    CKeptMessagesPane* m_pane = nullptr;
    CHoverButton* m_search = nullptr;
    CHoverButton* m_delete = nullptr;
    CHoverButton* m_new = nullptr;
    CHoverButton* m_deleteAll = nullptr;
};

}  // namespace brivex
