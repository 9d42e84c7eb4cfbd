#pragma once

#include "jobs/Job.h"

#include <QMetaObject>
#include <QObject>

// Binds a receiver to the reports of one job class, typed as the class
// declares them:
//
//   class TMyJob : public TGatewayCommunication {
//       static constexpr TJobKind Kind = TJobKind::User;
//       using Progress = TUserRead;      // one user read
//       using Outcome = TUserReadTotals;
//   };
//   OnJobFinished<TMyJob>(&session, page, [](const TJobResult &result, const TUserReadTotals &totals) { ...
//   });
//
// Source relays jobProgress and jobFinished: the job host or the session.
// The receiver runs on context's thread and is dropped with context.

template<class Job, class Source, class Fn>
QMetaObject::Connection OnJobProgress(Source *source, const QObject *context, Fn receiver)
{
    return QObject::connect(source, &Source::jobProgress, context,
                            [receiver = std::move(receiver)](int kind, const QVariant &progress) {
                                if (kind == int(Job::Kind))
                                    receiver(progress.value<typename Job::Progress>());
                            });
}

// The outcome is default-constructed when the job failed before setting one.
template<class Job, class Source, class Fn>
QMetaObject::Connection OnJobFinished(Source *source, const QObject *context, Fn receiver)
{
    return QObject::connect(source, &Source::jobFinished, context,
                            [receiver = std::move(receiver)](int kind, const TJobResult &result) {
                                if (kind == int(Job::Kind))
                                    receiver(result, result.Outcome.value<typename Job::Outcome>());
                            });
}
