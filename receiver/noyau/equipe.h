// A fixed team of threads that runs the tasks 0 .. n-1 of one job at a time: the receiver's channels of a
// stream's block side by side. The caller starts a job, then waits for it, taking part; a task's exception is
// rethrown to the waiter. With one thread the tasks run in the caller, in order.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace recepteur::inline noyau {

// The threads a run takes by default: the cores this process may use.
int fils_par_defaut();

class Equipe {
public:
    explicit Equipe(int fils);  // fils - 1 threads beside the caller
    ~Equipe();
    Equipe(const Equipe&) = delete;
    Equipe& operator=(const Equipe&) = delete;

    int fils() const { return fils_; }
    // Starts tache(0) .. tache(n - 1) on the threads; with one thread, runs them now.
    void lancer(std::size_t n, std::function<void(std::size_t)> tache);
    // Until every task is done, taking part in the job.
    void attendre();

private:
    struct Etat;
    int fils_;
    std::unique_ptr<Etat> etat_;
};

}  // namespace recepteur::inline noyau
