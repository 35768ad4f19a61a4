#pragma once
// The program's one templates window. The application object holds it: a design window's
// "Templates..." asks it for the window (the open one, or a new one read from the template
// files) bound to that design window, and it keeps the one connection that carries a chosen
// template to the design window bound last. It also takes the "OK" of a template editor whose
// templates window closed while the editor stayed open, and stores it into what holds the
// user's templates then: the templates window open now, or else "custom.txt" itself.

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
struct TemplateClass;
class TemplateEdit;
class TemplatesListWindow;

class SharedTemplatesWindow : public QObject {
    Q_OBJECT
public:
    explicit SharedTemplatesWindow(QObject *parent = nullptr);
    ~SharedTemplatesWindow() override;

    // The open templates window, or a new one: built, shown and filled from the template files.
    TemplatesListWindow *window();
    // How a design window takes a chosen template (`standard`: from the standard table).
    using ApplyTemplate = std::function<void(const TemplateClass &chosen, bool standard)>;
    // The templates window (as window()) bound to `designWindow`: a template chosen there goes
    // to `apply`, and no longer to the design window bound before. The binding holds while
    // both windows live.
    TemplatesListWindow *bind(QWidget *designWindow, ApplyTemplate apply);
    // The open templates window, or null.
    TemplatesListWindow *openWindow() const;
    // Closes the open templates window as the program quits; its close may ask the user. True
    // when no templates window is open any more.
    bool closeForQuit();

signals:
    // The templates window has closed.
    void templatesWindowClosed();

private:
    void storeLeftOver(const TemplateEdit &edit, QWidget *editor);

    QPointer<TemplatesListWindow> m_window;
    QMetaObject::Connection m_chosen;  // templateChosen to the bound design window
};
