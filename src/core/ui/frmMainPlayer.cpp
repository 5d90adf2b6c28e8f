// The main window's side of the preview player: the panel's player
// (PreviewPlayer) wired to the player tool bar, the slider, the list and
// the item command "Play".

#include "core/ui/MainCommands.h"
#include "core/ui/frmMain.h"
#include "lists/ui/PreviewPlayer.h"

#include <QLabel>
#include <QToolBar>

void frmMain::connectPlayer()
{
    PreviewPlayerParts parts;
    parts.panel = PicControl;
    parts.picScreen = picScreen;
    parts.Slider1 = Slider1;
    parts.lblPos = lblPos;
    parts.lblTotal = lblTotal;
    parts.tlbrPlayButtons = tlbrPlayButtons;
    parts.grid = m_items;
    m_player = new PreviewPlayer(parts, this);
    cMoviePlayer1 = m_player->cMoviePlayer1;
    m_commands->registerCommand(QStringLiteral("Play"), [this] { m_player->PlayExternalSelected(); });
}

void frmMain::ShowPlayerPanel(bool visible)
{
    if (m_player)
        m_player->ShowPanel(visible);
}

void frmMain::PlayStart()
{
    if (m_player)
        m_player->PlayStart();
}

void frmMain::PlayPause()
{
    if (m_player)
        m_player->PlayPause();
}

void frmMain::PlayStop()
{
    if (m_player)
        m_player->PlayStop();
}

void frmMain::OpenMediaFile(const QString &sMediaFile)
{
    if (m_player)
        m_player->OpenMediaFile(sMediaFile);
}
