// The test programs' main. ctest passes no interrupt on to the tests it
// runs: killed, it leaves them running on their own. So a test program ends
// with the ctest that started it, and its children, whose pipes and
// terminals close with it, end in turn.

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
	const pid_t parent = getppid();
	if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
		return 1;
	testing::InitGoogleTest(&argc, argv);
	return RUN_ALL_TESTS();
}
