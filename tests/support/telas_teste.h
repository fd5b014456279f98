#pragma once

// Window tests see what the operator would: a window is checked for clipped
// pieces, and the windows of a failed test are kept as pictures.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QToolBar>
#include <QWidget>

#include <iostream>

namespace orvex::teste {

// The folder of a test's pictures: ORVEX_ARTEFATOS, or "artefatos" beside the test program.
inline QString pastaArtefatos()
{
    const QString pasta = qEnvironmentVariableIsEmpty("ORVEX_ARTEFATOS")
                              ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("artefatos"))
                              : qEnvironmentVariable("ORVEX_ARTEFATOS");
    QDir().mkpath(pasta);
    return pasta;
}

// `janela` as a picture named after the running test.
inline void guardaTela(QWidget *janela)
{
    const auto *teste = ::testing::UnitTest::GetInstance()->current_test_info();
    QString nome = QStringLiteral("%1.%2-%3.png")
                       .arg(QString::fromUtf8(teste->test_suite_name()), QString::fromUtf8(teste->name()),
                            janela->objectName());
    nome.replace(u'/', u'_');
    const QString arquivo = QDir(pastaArtefatos()).filePath(nome);
    janela->grab().save(arquivo);
    std::cerr << "tela guardada em " << arquivo.toStdString() << '\n';
}

// After a failure: every window still shown.
inline void guardaTelasSeFalhou()
{
    if (!::testing::Test::HasFailure())
        return;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            guardaTela(w);
}

// What of `janela` the operator would not see whole: a piece reaching out of
// the piece it sits in, a label, button or field too small for its text, a
// toolbar whose last buttons went to its overflow menu.
inline QStringList cortes(QWidget *janela)
{
    QStringList achados;
    auto nome = [](const QWidget *w) {
        return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
    };
    for (QWidget *w : janela->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(janela) || w->isWindow())
            continue;
        // What a scroll area holds moves inside it by design.
        const QWidget *pai = w->parentWidget();
        if (pai->objectName() == u"qt_scrollarea_viewport")
            continue;
        if (!pai->rect().contains(w->geometry()))
            achados << nome(w) + QStringLiteral(" sai de ") + nome(pai);
        if (const auto *l = qobject_cast<QLabel *>(w); l && !l->text().isEmpty()) {
            const bool cabe = l->wordWrap() ? l->heightForWidth(l->width()) <= l->height()
                                            : l->sizeHint().width() <= l->width() && l->sizeHint().height() <= l->height();
            if (!cabe)
                achados << nome(w) + QStringLiteral(" corta \"") + l->text() + u'"';
        }
        if (const auto *b = qobject_cast<QAbstractButton *>(w); b && b->sizeHint().width() > b->width())
            achados << nome(w) + QStringLiteral(" corta \"") + b->text() + u'"';
        if (const auto *c = qobject_cast<QLineEdit *>(w); c && !c->text().isEmpty()) {
            const int texto = c->fontMetrics().horizontalAdvance(c->text());
            // The frame and the text margins of the style: a few pixels each side.
            if (texto + 8 > c->width())
                achados << nome(w) + QStringLiteral(" corta \"") + c->text() + u'"';
        }
        if (const auto *barra = qobject_cast<QToolBar *>(w)) {
            const auto *extensao = barra->findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button"));
            if (extensao && extensao->isVisible())
                achados << nome(w) + QStringLiteral(" não cabe");
        }
    }
    return achados;
}

// Fails the test, with a picture of the window, when anything of it is cut.
inline void confereSemCortes(QWidget *janela)
{
    const QStringList achados = cortes(janela);
    EXPECT_TRUE(achados.isEmpty()) << janela->objectName().toStdString() << ": "
                                   << achados.join(QStringLiteral("; ")).toStdString();
    if (!achados.isEmpty())
        guardaTela(janela);
}

} // namespace orvex::teste
