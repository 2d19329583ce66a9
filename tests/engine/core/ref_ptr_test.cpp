/*
 * Checks who destroys an object held by ref_ptr, and when, and what function_callback and
 * hook_function call once they are bound, copied or left unbound. Small types with counting
 * destructors add to one global counter, which the ownership table resets before each case and
 * compares after the case's references have gone. Further tests cover the index a reference
 * carries: checked access throws when it lies outside the block, and a callback given such a
 * reference becomes unbound.
 */
#include "engine/core/ref_ptr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orvascoEngine {
namespace {

int g_destroyed = 0;

struct Counted {
    int value = 0;
    Counted() = default;
    explicit Counted(int v) : value(v) {}
    ~Counted() { ++g_destroyed; }
};

struct Base {
    virtual ~Base() { ++g_destroyed; }
};
// Destroying one Derived adds 2 to the counter, one per destructor. A delete through Base that
// missed the derived part would show as 1.
struct Derived : Base {
    ~Derived() override { ++g_destroyed; }
};

// Each case runs a few steps on references to one target and states how many destructions
// it expects after the steps and after every reference has gone.
struct Case {
    const char* name;
    std::function<void()> steps;
    int destroyedDuring;
    int destroyedAfter;
};

TEST(RefPtr, OwnershipTable)
{
    const std::vector<Case> cases = {
        {"attach then drop", [] { ref_ptr<Counted> a(new Counted, true); }, 1, 1},
        {"copy keeps the target until the last copy goes",
         [] {
             ref_ptr<Counted> a(new Counted, true);
             {
                 ref_ptr<Counted> b(a);
                 EXPECT_EQ(b.UseCount(), 2);
             }
             EXPECT_EQ(g_destroyed, 0);
         },
         1, 1},
        {"self-assignment of the only owner changes nothing",
         [] {
             ref_ptr<Counted> a(new Counted(7), true);
             ref_ptr<Counted>& same = a;
             // If the old target were released before the new one is held, the only owner would
             // destroy the object it is about to keep.
             a = same;
             EXPECT_EQ(g_destroyed, 0);
             EXPECT_EQ(a->value, 7);
             EXPECT_EQ(a.UseCount(), 1);
         },
         1, 1},
        {"assignment over a held block releases the old target",
         [] {
             ref_ptr<Counted> a(new Counted(1), true);
             ref_ptr<Counted> b(new Counted(2), true);
             a = b;
             EXPECT_EQ(g_destroyed, 1);
             EXPECT_EQ(a->value, 2);
         },
         2, 2},
        {"assigning a reference that the old target holds keeps the new target alive",
         [] {
             // Each node carries a Counted, so the destruction of a node adds exactly 1 to the
             // counter.
             struct Node {
                 int value;
                 ref_ptr<Node> next;
                 Counted counted;
             };
             ref_ptr<Node> head(new Node{1, {}, {}}, true);
             head->next = ref_ptr<Node>(new Node{2, {}, {}}, true);
             // The right-hand side lives inside node 1, so node 2 must be held before node 1 is
             // released. Node 1 then goes (counter 1) and takes its own reference to node 2 along,
             // which leaves head as the single owner.
             head = head->next; // the only owner of node 1 is replaced by what node 1 holds
             EXPECT_EQ(g_destroyed, 1);
             EXPECT_EQ(head->value, 2);
             EXPECT_EQ(head.UseCount(), 1);
         },
         1, 2},
        {"explicit release of the last owner",
         [] {
             ref_ptr<Counted> a(new Counted, true);
             a.Release();
             EXPECT_EQ(a.get(), nullptr);
             // A second release on the emptied reference must do nothing; the case still expects
             // one destruction.
             a.Release();
         },
         1, 1},
        {"non-owning reference never destroys",
         [] {
             // Static so that it outlives the steps: an ordinary local would run its own
             // destructor at the end and add 1 to a count expected to be 0.
             static Counted onStack;
             ref_ptr<Counted> a;
             a.Reset(&onStack);
             ref_ptr<Counted> b = a;
         },
         0, 0},
        {"array destroys every element",
         [] {
             ref_ptr<Counted> a;
             // The object comes from new[], and the flag after the element count tells the block
             // so; all three destructors must run.
             a.Attach(new Counted[3], true, 3, true, nullptr);
             EXPECT_EQ(a.ElementCount(), 3);
         },
         3, 3},
        {"virtual destructor runs through a base reference",
         [] { ref_ptr<Base> a(ref_ptr<Derived>(new Derived, true)); }, 2, 2},
        {"copying an empty reference touches nothing",
         [] {
             ref_ptr<Counted> a;
             ref_ptr<Counted> b(a);
             EXPECT_EQ(b.UseCount(), 0);
             EXPECT_EQ(b.get(), nullptr);
         },
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_destroyed = 0;
        // The references are locals of the steps, so all of them have gone when this call returns
        // and the counter is final.
        c.steps();
        EXPECT_EQ(g_destroyed, c.destroyedAfter);
    }
}

TEST(RefPtr, BytesAndElements)
{
    ref_ptr<unsigned char> bytes;
    bytes.AllocateBytes(5);
    ASSERT_EQ(bytes.ElementCount(), 5);
    *bytes.CheckedGet(4) = 9;
    // From here CheckedGet without an argument reads element 4, the last of the five.
    bytes.SetIndex(4);
    EXPECT_EQ(*bytes.CheckedGet(), 9);
    bytes.AllocateBytes(0);
    EXPECT_EQ(bytes.get(), nullptr);
}

TEST(RefPtr, GuardedAccessThrows)
{
    ref_ptr<Counted> empty;
    EXPECT_THROW(empty.CheckedGet(), OTL::CNullPointerException);

    ref_ptr<Counted> array;
    array.Attach(new Counted[2], true, 2, true, nullptr);
    // Setting an index past the two elements is accepted; the check comes with the access, and a
    // valid index makes the same reference usable again.
    array.SetIndex(2);
    EXPECT_THROW(array.CheckedGet(), OTL::CIndexOutOfBoundsException);
    array.SetIndex(1);
    EXPECT_NO_THROW(array.CheckedGet());

    // A bare reference (no count block) fails the index check.
    Counted local;
    ref_ptr<Counted> bare;
    bare.Attach(&local, false, 0, false, nullptr);
    // ElementAt makes no such check, so it still reaches the object where CheckedGet throws.
    EXPECT_EQ(bare.ElementAt(0), &local);
    EXPECT_THROW(bare.CheckedGet(), OTL::CIndexOutOfBoundsException);
}

TEST(RefPtr, AttachWithoutOwnershipButWithBlockIsMisuse)
{
    // Only counts the call instead of deleting anything, since both the block and its target are
    // locals of the test.
    struct Block : ref_ptr_count {
        void DestroyObject() override { ++destroyed; }
        int destroyed = 0;
    } block;
    Counted local;
    ref_ptr<Counted> a;
    try {
        a.Attach(&local, false, 1, false, &block);
        FAIL() << "no exception";
    } catch (const OTL::CSyntaxException& e) {
        EXPECT_EQ(e.getMessage(), SJIS("所有権が無いのに解体オブジェクトが指定されている"));
    }
    // The pointer was stored before the check; the refused block destroyed nothing.
    EXPECT_EQ(a.get(), &local);
    EXPECT_EQ(block.destroyed, 0);
}

struct Adder {
    int base = 0;
    int Add(int a, int b) { return base + a + b; }
};

TEST(FunctionCallback, BindInvokeAndUnbound)
{
    function_callback<int(int, int)> cb;
    EXPECT_FALSE(cb.IsBound());
    // An unbound callback can be invoked and answers 0, so callers need not ask IsBound first.
    EXPECT_EQ(cb.Invoke(1, 2), 0);

    Adder adder{10};
    cb.BindMember(&adder, &Adder::Add);
    // The bound object takes part in the result: 10 + 1 + 2 = 13. The callback is given a plain
    // pointer, so adder has to outlive every callback bound to it.
    EXPECT_EQ(cb.Invoke(1, 2), 13);

    // A copy keeps working after the original is gone.
    function_callback<int(int, int)> copy;
    {
        function_callback<int(int, int)> temp;
        temp.BindMember(&adder, &Adder::Add);
        copy = temp;
    }
    EXPECT_EQ(copy.Invoke(2, 3), 15);

    // A reference whose index is past its block leaves the callback unbound.
    ref_ptr<Adder> outOfRange(new Adder{1}, true);
    // The block has one element, so index 1 is past its end and IsValid is false; the empty
    // reference chosen below then drops the earlier binding to adder.
    outOfRange.SetIndex(1);
    struct Functor {
        int operator()(int a, int b) { return a * b; }
    };
    cb.Bind(outOfRange.IsValid() ? ref_ptr<Functor>(new Functor, true) : ref_ptr<Functor>());
    EXPECT_FALSE(cb.IsBound());
    cb.Bind(ref_ptr<Functor>(new Functor, true));
    EXPECT_EQ(cb.Invoke(4, 5), 20);
}

// A callback binds the element its reference designates, and only while that element lies in
// the block: an index at or past the element count (or below 0) leaves the callback unbound,
// dropping what it held, and it then calls the do-nothing function.
TEST(FunctionCallback, AnIndexOutsideTheBlockLeavesTheCallbackUnbound)
{
    struct Scaled {
        int k;
        int operator()(int a, int b) { return k * (a + b); }
    };
    struct Case {
        int elements;
        int index;
        bool bound;
        int result;  // of Invoke(1, 1)
    };
    // The bound rows show which element is called: {1, 0} uses k = 2, giving 2 * (1 + 1) = 4, and
    // {2, 1} uses the second element's k = 3, giving 6.
    const Case cases[] = {
        {1, 0, true, 4}, {1, 1, false, 0}, {1, -1, false, 0}, {2, 1, true, 6}, {2, 2, false, 0}, {2, 7, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.elements << " elements, index " << c.index);
        function_callback<int(int, int)> cb;
        Adder adder{10};
        // Bound beforehand so that a binding left in place would show: it would answer 10 + 1 + 1
        // = 12 where the unbound rows expect 0.
        cb.BindMember(&adder, &Adder::Add);
        ASSERT_TRUE(cb.IsBound());
        ref_ptr<Scaled> block;
        // The array flag has to match how the memory was allocated: false for the single new, true
        // for new[].
        if (c.elements == 1)
            block.Attach(new Scaled{2}, true, 1, false, nullptr);
        else
            block.Attach(new Scaled[2]{{2}, {3}}, true, 2, true, nullptr);
        block.SetIndex(c.index);
        cb.Bind(block);
        EXPECT_EQ(cb.IsBound(), c.bound);
        EXPECT_EQ(cb.Invoke(1, 1), c.result);
    }
}

TEST(HookFunction, PlainFormRefusesBind)
{
    static int runs = 0;
    ref_ptr<hook_function> hook(new hook_function_plain([] { ++runs; }), true);
    hook->Run();
    EXPECT_EQ(runs, 1);
    try {
        hook->Bind(nullptr);
        FAIL() << "no exception";
    } catch (const OTL::CRuntimeException& e) {
        EXPECT_EQ(e.getMessage(), SJIS("メンバ関数へのfunction_callbackに対してbindを行なった"));
    }

    struct Target {
        int runs = 0;
        void Go() { ++runs; }
    } first, second;
    hook_function_member<Target> member(&first, &Target::Go);
    member.Run();
    // Changes only the object and keeps the member function, so the second run counts on second
    // and first stays at 1.
    member.Bind(&second);
    member.Run();
    EXPECT_EQ(first.runs, 1);
    EXPECT_EQ(second.runs, 1);
}

} // namespace
} // namespace orvascoEngine
