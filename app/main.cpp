#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tessera Editor");
    QLabel placeholder("Tessera Editor");
    placeholder.setWindowTitle("Tessera Editor");
    placeholder.resize(734, 738);
    placeholder.show();
    return app.exec();
}
