#include "ui/main/CDialdeckDlg.h"

#include "app/CConfig.h"
#include "app/CDebugViews.h"
#include "app/CPortDiscovery.h"
#include "audio/CMessageSound.h"
#include "audio/CPcVoiceFactory.h"
#include "audio/CQtAudioBackend.h"
#include "dialup/CConnectionThread.h"
#include "modem/CEngine.h"
#include "modem/CPcVoiceControl.h"
#include "modem/WorkerCommands.h"
#include "store/CDaoPbookDb.h"
#include "ui/board/CIndicatorBoard.h"
#include "store/CDaoVcallDb.h"
#include "ui/controls/CSystemTray.h"
#include "ui/main/CMainButtons.h"
#include "ui/main/CMainControls.h"
#include "ui/main/CMainDialogs.h"
#include "ui/main/CMainMessages.h"
#include "ui/main/CMainTimers.h"
#include "ui/main/CMainWindowSeam.h"
#include "ui/main/CTimerTable.h"
#include "ui/main/CViewSwitch.h"
#include "ui/skin/CSkin.h"
#include "ui/views/CDebugViewsWnd.h"
#include "ui/vcall/CVcallView.h"
#include "ui/views/CSmsView.h"
#include "watch/CDeviceWatch.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <QToolTip>

namespace brivex {

namespace {

constexpr const char* kProgramLogo = "brivex.bmp";
constexpr const char* kHomePicture = "logo.bmp";
constexpr const char* kMessageSound = "message.wav";
constexpr int kTrayRestore = 32775;
constexpr int kTrayExit = 32776;
constexpr int kTrayPhonebook = CSystemTray::kPhonebookCommand;

}  // namespace

CDialdeckDlg::CDialdeckDlg(CDaoSmsDb& sms, CDaoPbookDb& pbook, CDaoVcallDb& vcall, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_sms(sms), m_pbook(pbook), m_vcall(vcall)
{
    setWindowTitle(kTitle);
    setWindowIcon(CSkin::AppIcon());
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    m_seam = std::make_unique<CMainWindowSeam>(*this, m_invoker);
    m_engine = std::make_unique<CEngine>(*m_seam);
    m_engine->SetPhonebookStore(&m_pbook);
    // Kept messages live in the store file beside the call history.
    m_kept.SetDatabasePath(m_vcall.GetDefaultDBName());
    m_engine->SetKeptMessages(&m_kept);
    CEngineState& state = m_engine->State();
    m_seam->SetServiceModeSource([&state] { return state.serviceMode.load(); });
    m_audio = std::make_unique<CQtAudioBackend>();
    m_voiceFactory = std::make_unique<CPcVoiceFactory>(*m_audio);
    m_pcVoice = std::make_unique<CPcVoiceControl>(*m_engine, *m_voiceFactory);
    m_messageSound = std::make_unique<CMessageSound>();

    BuildSkin();
    m_controls = new CMainControls(this);
    connect(m_controls, &CMainControls::StatusCleared, this, [this](int line) { m_seam->NoteStatusCleared(line); });
    m_controls->Indicator(CMainControls::kDataRateBar)->installEventFilter(this);
    m_timers = new CTimerTable(this);
    m_messages = std::make_unique<CMainMessages>(*this);
    m_dialogs = std::make_unique<CMainDialogs>(*this);
    m_views = std::make_unique<CViewSwitch>(*this);
    m_timerHandlers = std::make_unique<CMainTimers>(*this);
    m_timerHandlers->Install();
    m_buttons = new CMainButtons(*this);
    m_buttons->Connect();
    m_connection = std::make_unique<CConnectionThread>(*m_seam, state);

    auto* debug = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), this);
    connect(debug, &QShortcut::activated, this, &CDialdeckDlg::ShowDebugLog);
    // The desktop's help key opens the user manual, as the Help button does.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { m_buttons->OnHelp(); });
}

CDialdeckDlg::~CDialdeckDlg()
{
    StopThreads();
    m_messages->StopRing();
    RemoveTrayIcon();
    if (QApplication::overrideCursor() != nullptr)
        QApplication::restoreOverrideCursor();
    // The threads are gone; what the UI thread still holds goes before the engine.
    m_watch.reset();
    m_connection.reset();
    m_smsView.reset();
    m_pcVoice.reset();
    m_engine.reset();
}

CWindowSeam& CDialdeckDlg::Seam() { return *m_seam; }

// --- skin ---------------------------------------------------------------------------

void CDialdeckDlg::BuildSkin()
{
    m_skin = CSkin::Bitmap(kSkinBitmap);
    if (!m_skin.isNull()) {
        setMask(CSkin::MaskRegion(m_skin));
        // Where the platform cannot shape windows the magenta still stays unpainted.
        m_skin.setMask(m_skin.createMaskFromColor(QColor(255, 0, 255)));
    }
    m_logo = LoadPicture(kProgramLogo);
    m_picture = LoadPicture(kHomePicture);
}

// A picture from the working directory with magenta transparent; null when missing.
QPixmap CDialdeckDlg::LoadPicture(const char* file) const
{
    QPixmap picture(QDir::current().filePath(file));
    if (picture.isNull())
        return picture;
    picture.setMask(picture.createMaskFromColor(QColor(255, 0, 255)));
    return picture;
}

void CDialdeckDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_skin.isNull())
        painter.drawPixmap(0, 0, m_skin);
    if (!m_logo.isNull())
        painter.drawPixmap(QRect(10, 0, 77, 22), m_logo);
    if (!m_picture.isNull() && m_engine->State().activeView.load() != 1)
        painter.drawPixmap(QRect(11, 192, 164, 107), m_picture);
}

// Pressing anywhere drags the window, as a caption would.
void CDialdeckDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void CDialdeckDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_dragOffset);
}

void CDialdeckDlg::mouseReleaseEvent(QMouseEvent*) { m_dragging = false; }

void CDialdeckDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape do not close the window.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CDialdeckDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (!m_ended)
        TakeExitPath();
}

// The window manager's minimise and restore keep the tray in step.
void CDialdeckDlg::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange && !m_ended) {
        if (isMinimized() && !m_minimisedToTray) {
            m_minimisedToTray = true;
            AddTrayIcon();
        } else if (!isMinimized() && m_minimisedToTray && isVisible()) {
            m_minimisedToTray = false;
            RemoveTrayIcon();
        }
    }
    QWidget::changeEvent(event);
}

bool CDialdeckDlg::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        // The keypad takes typed digits only while it (not the area holding it) has the focus.
        if (m_engine->State().activeView.load() == 1 && m_voiceView != nullptr)
            m_voiceView->Activate();
        else if (m_engine->State().activeView.load() == 1)
            m_controls->FocusVoiceArea();
        else
            setFocus();
    }
    return QWidget::event(event);
}

// The data-rate bar's tooltip says which network carries the connection.
bool CDialdeckDlg::eventFilter(QObject* watched, QEvent* event)
{
    QLabel* bar = m_controls->Indicator(CMainControls::kDataRateBar);
    if (watched == bar) {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
            const CEngineState& state = m_engine->State();
            const std::string tip =
                CIndicatorBoard::DataRateTooltip(state.connectionState.load(), state.dataRateKind.load());
            if (!QToolTip::isVisible())
                QToolTip::showText(bar->mapToGlobal(QPoint(0, 0)), QString::fromStdString(tip), bar);
        } else if (event->type() == QEvent::Leave) {
            QToolTip::hideText();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- running -----------------------------------------------------------------------

int CDialdeckDlg::RunModal()
{
    show();
    Initialise();
    if (!m_ended) {
        QEventLoop loop;
        m_loop = &loop;
        // The window's own loop is one level deeper than the caller's.
        m_loopLevel = QThread::currentThread()->loopLevel() + 1;
        loop.exec();
        m_loop = nullptr;
    }
    return m_result;
}

void CDialdeckDlg::Initialise()
{
    BX_LOG(LEVEL_ST, "OnInitDialog() Start");
    CEngineState& state = m_engine->State();
    m_connection->LoadAccount();
    CPortDiscovery discovery;
    const int port = std::max(discovery.FindDiagnosticPort(), 0);
    BX_LOG(LEVEL_ST, "diagnostic port COM%d", port);
    m_engine->SetBaudRate(static_cast<std::uint32_t>(std::max(CConfig::Number(keys::BaudRate), 0)));
    m_controls->SetInitialIndicators(*m_seam);

    m_smsView = std::make_unique<CSmsView>(*m_engine, m_sms);
    // The keypad fills the view area; its empty SEND asks for the call history.
    m_voiceView = new CVcallView(*m_engine, m_pbook, m_vcall,
                                 [this] { return RequestHistory(); },
                                 m_controls->Control(CMainControls::kViewArea));
    m_voiceView->move(0, 0);
    ActivateView(0, 0);
    StartThreads();

    m_seam->SetStatusText(2, "");
    m_seam->SetStatusText(3, "");
    m_controls->SetText(CMainControls::kConnectionTime, "");
    state.currentCommand = DM_HALTED;
    state.openDialogKind = 0;
    state.callFlags = 0;
    state.messageFlags = 0;
    // The call-state block is clear before the worker first runs.
    state.callStateWord = 0xFFF0;
    state.noticeState = 1;
    m_engine->Control().UserDmRestart();

    if (CConfig::Int(keys::Top) == 1) {
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        show();
    }
    state.dtmfMode = CConfig::DtmfMode();
}

void CDialdeckDlg::StartThreads()
{
    m_watch = std::make_unique<CDeviceWatch>(*m_engine, m_connection.get());
    m_watch->Start();
    if (!m_connection->Initialise()) {
        // No connection thread runs; the watch still holds the object, so it
        // is kept (idle) until the window goes instead of being freed here.
        m_idleConnection = std::move(m_connection);
    }
}

void CDialdeckDlg::StopThreads()
{
    if (m_threadsStopped)
        return;
    m_threadsStopped = true;
    if (m_watch)
        m_watch->Stop();
    if (m_connection)
        m_connection->Stop();
    m_engine->Control().Stop();
}

void CDialdeckDlg::TakeExitPath()
{
    if (m_exiting || m_ended)
        return;
    // From here on no dialog opens: a thread the exit path waits for never
    // waits for a dialog in turn.
    m_dialogs->BeginClosing();
    if (InsideNestedLoop() && DeferExit())
        return;
    m_exiting = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StopThreads();
    QApplication::restoreOverrideCursor();
    End(kResultExit);
}

// A dialog's own loop, or a wait that handles events meanwhile (a hand-over
// waiting for the worker to park): the exit path run from there would wait for
// threads that wait for the very thing this handler interrupted.
bool CDialdeckDlg::InsideNestedLoop() const
{
    if (m_invoker.Pumping())
        return true;
    return m_loop != nullptr && QThread::currentThread()->loopLevel() > m_loopLevel;
}

// The exit was asked for inside a dialog's own loop (a signal or a timer
// while a box is open) or inside a wait for the worker. A thread may be
// waiting for that very box, and the box can only end once this handler has
// returned; a worker parked for a hand-over takes no end request until the
// hand-over that is waiting here has run. So the dialogs are closed and the
// exit path runs again from the main loop once they have unwound.
bool CDialdeckDlg::DeferExit()
{
    constexpr int kMostDeferrals = 100;  // about 5 s; then the exit goes on where it is
    constexpr int kDeferMs = 50;
    if (m_exitDeferrals >= kMostDeferrals) {
        BX_LOG(LEVEL_ST, "exit: a dialog loop did not end, going on inside it");
        return false;
    }
    if (m_exitDeferrals++ == 0)
        BX_LOG(LEVEL_ST, "exit: closing the open dialogs first");
    CloseModalDialogs();
    QTimer::singleShot(kDeferMs, this, [this] { TakeExitPath(); });
    return true;
}

void CDialdeckDlg::EndAfterRemoval()
{
    BX_LOG(LEVEL_ST, "the modem did not come back: the program ends");
    End(kResultHalted);
}

void CDialdeckDlg::End(int result)
{
    if (m_ended)
        return;
    m_ended = true;
    m_result = result;
    m_dialogs->BeginClosing();
    CloseModalDialogs();
    // The UI thread handles no queued call any more: a thread still waiting
    // for one is released before the window joins it.
    m_invoker.Close();
    RemoveTrayIcon();
    hide();
    if (m_loop != nullptr)
        m_loop->exit(result);
}

// A stop signal can arrive while a dialog (settings, phonebook, a message box)
// runs its own loop; the main loop only ends once those loops have unwound.
void CDialdeckDlg::CloseModalDialogs()
{
    constexpr int kMostNested = 16;
    for (int i = 0; i < kMostNested; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == this)
            return;
        BX_LOG(LEVEL_ST, "exit: closing the open dialog \"%s\"", modal->windowTitle().toUtf8().constData());
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
}

bool CDialdeckDlg::ActivateView(int view, int argument) { return m_views->Activate(view, argument); }

// The keypad's empty SEND: the window lists the phonebook mirror too, so it
// opens only once both phonebooks have been read from the modem in this run.
bool CDialdeckDlg::RequestHistory()
{
    if (!m_messages->PhonebooksRead()) {
        BX_LOG(LEVEL_PB, "call history not opened: the phonebooks are not read yet");
        return false;
    }
    m_seam->Post(CWindowSeam::Target::MainWindow, WM_OPEN_HISTORY, 0, 0);
    return true;
}

bool CDialdeckDlg::OpenPhonebook()
{
    if (m_ended || !m_messages->PhonebooksRead()) {
        BX_LOG(LEVEL_PB, "phonebook not opened: the phonebooks are not read yet");
        return false;
    }
    // One modal window at a time: an open dialog keeps its place.
    if (m_engine->State().openDialogKind.load() != 0)
        return false;
    ActivateView(0, 0);
    m_dialogs->RunPhonebook(m_dialogs->LastPhonebookTab());
    return true;
}

bool CDialdeckDlg::VoiceViewHoldsNumber()
{
    return m_voiceView != nullptr && m_voiceView->HoldsNumber();
}

// --- front and tray ------------------------------------------------------------------

void CDialdeckDlg::BringToFront()
{
    if (m_ended)
        return;
    if (m_minimisedToTray)
        RestoreFromTray();
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void CDialdeckDlg::MinimiseToTray()
{
    m_minimisedToTray = true;
    AddTrayIcon();
    if (m_tray != nullptr) {
        hide();
        return;
    }
    // Without a tray the window cannot be found again when hidden: it stays.
    showNormal();
    m_minimisedToTray = false;
}

void CDialdeckDlg::RestoreFromTray()
{
    showNormal();
    show();
    m_minimisedToTray = false;
    RemoveTrayIcon();
}

void CDialdeckDlg::AddTrayIcon()
{
    if (m_tray != nullptr)
        return;
    auto* tray = new CSystemTray(this);
    if (!tray->Create(CSkin::AppIcon(), kTitle)) {
        delete tray;
        return;
    }
    connect(tray, &CSystemTray::Command, this, &CDialdeckDlg::OnTrayCommand);
    m_tray = tray;
}

void CDialdeckDlg::RemoveTrayIcon()
{
    delete m_tray;
    m_tray = nullptr;
}

void CDialdeckDlg::OnTrayCommand(int command)
{
    if (command == kTrayRestore) {
        RestoreFromTray();
    } else if (command == kTrayPhonebook) {
        RestoreFromTray();
        OpenPhonebook();
    }
    else if (command == kTrayExit)
        TakeExitPath();
}

void CDialdeckDlg::ShowDebugLog()
{
    if (m_debugWindow == nullptr)
        m_debugWindow = new CDebugViewsWnd(this);
    m_debugWindow->ShowAndEnable();
}

// --- sound and PC voice (engine threads) ---------------------------------------------

void CDialdeckDlg::PlayMessageSound()
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(kMessageSound);
    m_messageSound->PlayAndWait(path.toStdString());
}

void CDialdeckDlg::PcVoice(bool start)
{
    if (start)
        m_pcVoice->Start();
    else
        m_pcVoice->Stop();
}

bool CDialdeckDlg::PcVoiceRunning() { return m_pcVoice->Running(); }

}  // namespace brivex
