// The two kernels of the elimination update of INVMAT, for the tests that compare them. INVMAT
// itself takes the double-precision vector kernel where the processor has AVX2 with fused
// multiply-add, and the extended-precision kernel elsewhere; both store the same bits and raise
// the same exception flags.
#pragma once

#include <cstdint>

namespace matrix {

enum class EliminationKernel {
    extended,       // every element by the extended-precision statement
    double_vector,  // eight elements at a time in double precision (AVX2, fused multiply-add)
};

// Whether this processor can run the kernel.
bool kernel_available(EliminationKernel kernel);

// INVMAT with the given kernel, which must be available.
void invmat_with(EliminationKernel kernel, float* A, const std::int32_t& NORD,
                 const std::int32_t& NCOL, const std::int32_t& LDIM, std::int32_t* IPERM);

}  // namespace matrix
