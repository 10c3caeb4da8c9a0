#pragma once

#include "store/KeptMessage.h"

#include <QString>
#include <QWidget>

#include <map>
#include <string>

class QComboBox;
class QPlainTextEdit;
class QTreeWidgetItem;

namespace brivex {

class CDaoPbookDb;
class CEditEx;
class CHoverButton;
class CKeptMessages;
class CPhoneBookList;

// The Messages tab of the phonebook window: the kept received messages,
// newest first (sender by phonebook name where the number is known, time,
// first line), the whole text of the selected one, a search by text or
// number with the rules of the other tabs, and deleting the selected ones
// after a question.
class CKeptMessagesPane : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kAll = "All(*)";
    static constexpr const char* kText = "Text";
    static constexpr const char* kPhone = "Phone";
    static constexpr const char* kAskDelete = "Delete the selected messages?";
    static constexpr const char* kNoSelection = "There is no item selected";
    static constexpr const char* kSearchFailed = "Cannot Search Data that you want to get";

    CKeptMessagesPane(CKeptMessages& kept, CDaoPbookDb& pbook, QWidget* parent);

    // Lists every kept message again, newest first.
    void Reload();
    int RowCount() const;

    // "dd/mm/yyyy hh:mm" of the modem's time stamp.
    static QString TimeText(std::uint32_t modemTime);
    // The text up to its first line break.
    static QString FirstLine(const std::string& text);

    CPhoneBookList* List() const { return m_list; }
    CEditEx* FindField() const { return m_find; }
    QComboBox* FieldCombo() const { return m_field; }
    QPlainTextEdit* TextView() const { return m_text; }
    CHoverButton* SearchButton() const { return m_search; }
    CHoverButton* DeleteButton() const { return m_delete; }

public slots:
    void OnSearch();
    void OnDelete();

signals:
    // The count label's text for the window ("%03d" of the rows shown).
    void CountChanged(const QString& text);

private:
    void Fill(const std::vector<KeptMessage>& rows);
    void ShowSelected(QTreeWidgetItem* item);
    // Phonebook names by number, read once per listing; empty while the
    // phonebook store is busy.
    std::map<std::string, std::string> Names();

    CKeptMessages& m_kept;
    CDaoPbookDb& m_pbook;
    CPhoneBookList* m_list = nullptr;
    CEditEx* m_find = nullptr;
    QComboBox* m_field = nullptr;
    QPlainTextEdit* m_text = nullptr;
    CHoverButton* m_search = nullptr;
    CHoverButton* m_delete = nullptr;
};

}  // namespace brivex
