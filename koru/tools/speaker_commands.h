#pragma once

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QStringList>
#include <QTextStream>

#include <optional>

// What one run of wavelorn-speakers was asked to do, checked and ready to carry out.
struct SpeakerCommand
{
    QString name; // discover, scan, groups, info, play, pause, stop, seek, volume
    QString ip;
    QString uri;
    QString timestamp;
    int volume = 0;
    bool radio = false;
    QString title;
    QStringList networks;
    std::optional<QList<QHostAddress>> interfaces;
    int minNetmask = 24;
    std::optional<QPair<QHostAddress, quint16>> ssdpTarget;
};

enum ExitCode {
    Success = 0,
    NothingFound = 1,
    BadArguments = 2,
    Unreachable = 3,
    Refused = 4,
};

// Runs the command, writes its results to out and its failures to err; gives the exit code.
QCoro::Task<int> runSpeakerCommand(SpeakerCommand command, QTextStream &out, QTextStream &err);
