// A process that does nothing but wake once a second: no toolkit, no event
// loop. Measured beside the others, it shows what one wake-up a second
// costs on the machine in that run, below which no program that ticks can go.

#include <chrono>
#include <thread>

int main()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}
