#pragma once
// Least body of the mesh renderer: the sizes of its three draw queues (opaque,
// transparent, rendered after everything else), fixed at start-up.
namespace Qorv {

class MeshRenderer
{
public:
    enum EQueue : unsigned int
    {
        kQueueOpaque = 0,
        kQueueTransparent = 1,
        kQueueRenderedAfter = 2,
        kNumQueues = 3,
    };

    static void AllocQueues(unsigned int opaque, unsigned int transparent, unsigned int renderedAfter);
    static void Init();
    static unsigned int GetQueueCapacity(EQueue queue) { return queue < kNumQueues ? sauCapacity[queue] : 0; }

private:
    static unsigned int sauCapacity[kNumQueues];
};

} // namespace Qorv
