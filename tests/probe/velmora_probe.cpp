// A Qt generic plug-in that the packaging tests load into the real, installed program
// (QT_PLUGIN_PATH plus QT_QPA_GENERIC_PLUGINS=velmoraprobe). The program itself knows
// nothing of it. It watches the windows being shown and writes what it saw, one "key=value"
// line each, to the file named by VELMORA_PROBE_REPORT:
//
//   platform_plugin_path=<QT_QPA_PLATFORM_PLUGIN_PATH as the program set it, or empty>
//   platform_plugin_file=<the platform plug-in file mapped into the process>
//   splash_logo=<size of the first splash's badge, or "none">
//   login_logo=<size of the login dialog's logo, or "none">
//   login_dialog=shown
//
// Then it presses the login dialog's "Kapat", which ends the program with exit code 0. With
// VELMORA_PROBE_GRAB_DIR set, it also saves splash.png and login.png there.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGenericPlugin>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {

QString size_text(const QLabel* label) {
    if (!label || label->pixmap().isNull()) return QStringLiteral("none");
    const QSize size = label->pixmap().size();
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// The first label of the window that shows a picture; the logos are the only ones.
const QLabel* picture_label(const QWidget* window) {
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->pixmap().isNull()) return label;
    }
    return nullptr;
}

QString mapped_platform_plugin() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash < 0) continue;
        const QString path = QString::fromLocal8Bit(line.mid(slash));
        if (path.contains(QLatin1String("/platforms/"))) return path;
    }
    return {};
}

class Probe : public QObject {
public:
    Probe() : report_(qEnvironmentVariable("VELMORA_PROBE_REPORT")) {
        write(QStringLiteral("platform_plugin_path"),
              qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"));
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow()) return false;
        if (!splash_seen_ && widget->inherits("VelmoraSplash")) {
            splash_seen_ = true;
            write(QStringLiteral("platform_plugin_file"), mapped_platform_plugin());
            write(QStringLiteral("splash_logo"), size_text(picture_label(widget)));
            grab(widget, QStringLiteral("splash.png"));
        } else if (qobject_cast<QDialog*>(widget) &&
                   widget->windowTitle() == QStringLiteral("Velmora - Giriş Yap")) {
            write(QStringLiteral("login_logo"), size_text(picture_label(widget)));
            write(QStringLiteral("login_dialog"), QStringLiteral("shown"));
            // After the show has been handled, so that the grab sees the laid-out dialog.
            QTimer::singleShot(0, widget, [this, widget] {
                grab(widget, QStringLiteral("login.png"));
                for (QPushButton* button : widget->findChildren<QPushButton*>()) {
                    if (button->text() == QStringLiteral("Kapat")) button->click();
                }
            });
        }
        return false;
    }

private:
    void write(const QString& key, const QString& value) {
        QFile file(report_);
        if (report_.isEmpty() || !file.open(QIODevice::Append | QIODevice::Text)) return;
        file.write((key + QLatin1Char('=') + value + QLatin1Char('\n')).toUtf8());
    }

    static void grab(QWidget* widget, const QString& name) {
        const QString dir = qEnvironmentVariable("VELMORA_PROBE_GRAB_DIR");
        if (!dir.isEmpty()) widget->grab().save(QDir(dir).filePath(name));
    }

    QString report_;
    bool splash_seen_ = false;
};

} // namespace

class VelmoraProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "velmora_probe.json")
public:
    QObject* create(const QString& name, const QString&) override {
        return name.compare(QLatin1String("velmoraprobe"), Qt::CaseInsensitive) == 0 ? new Probe
                                                                                     : nullptr;
    }
};

#include "velmora_probe.moc"
