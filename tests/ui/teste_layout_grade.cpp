// The saved column layout of a grid read back from a damaged or foreign file.
#include "data/funcoes.h"
#include "ui/layout_grade.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

using namespace orvex;

TEST(LayoutGrade, LinhasQueNaoServemSaoIgnoradas)
{
    QTemporaryDir pasta;
    const QString arquivo = QDir(pasta.path()).filePath(QStringLiteral("grade.cnf"));
    // Columns named by their heading text here: this model gives no field names.
    ASSERT_TRUE(grava_arquivo_texto(arquivo, QStringLiteral("Total\t50\r\n"
                                                            "sem tabulação\n"
                                                            "Nome\tlargo\n"
                                                            "Coluna antiga\t40\n"
                                                            "Código\t0\n"
                                                            "Total\t70\n")));
    QStandardItemModel modelo(2, 3);
    modelo.setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Total")});
    QTableView grade;
    grade.setModel(&modelo);
    grade.setColumnWidth(1, 150);

    LayoutGrade layout(&grade, arquivo);
    const QHeaderView *cabecalho = grade.horizontalHeader();
    EXPECT_EQ(cabecalho->logicalIndex(0), 2);
    EXPECT_EQ(cabecalho->logicalIndex(1), 0);
    EXPECT_EQ(cabecalho->sectionSize(2), 50);  // the first line of a column counts
    EXPECT_EQ(cabecalho->sectionSize(0), cabecalho->minimumSectionSize()); // a column never vanishes
    EXPECT_EQ(cabecalho->sectionSize(1), 150); // untouched by the unreadable width

    ASSERT_TRUE(layout.grava());
    EXPECT_EQ(le_arquivo_texto(arquivo),
              QStringLiteral("Total\t50\nCódigo\t%1\nNome\t150\n").arg(cabecalho->minimumSectionSize()));
}
