//-----------------------------------------------------------------------------
#ifndef MY_CAMERA_H_
#ifndef DOXYGEN_SHOULD_SKIP_THIS
#	define MY_CAMERA_H_ MY_CAMERA_H_
#endif // #ifndef DOXYGEN_SHOULD_SKIP_THIS
//-----------------------------------------------------------------------------
// AUTOMATICALLY GENERATED CODE. DO NOT EDIT!!!

#include <Vexlor_CPP/Vexlor_riruvur.h>

namespace Vexlor {
	namespace acquire {
		namespace GenICam {
			namespace Riruvur_TestCam_1 {


#if !defined(DOXYGEN_SHOULD_SKIP_THIS) && !defined(WRAP_ANY)
#endif // #if !defined(DOXYGEN_SHOULD_SKIP_THIS) && !defined(WRAP_ANY)

			} // namespace Riruvur_TestCam_1
		} // namespace GenICam
	} // namespace riruvur
} // namespace Vexlor


#endif // MY_CAMERA_H_
