// Main of the test programs that need no window.
#include "environnement.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    essais::EnvironnementEssai environnement;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
