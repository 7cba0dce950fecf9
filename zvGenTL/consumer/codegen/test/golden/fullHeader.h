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

//-----------------------------------------------------------------------------
enum TLUTEnable
//-----------------------------------------------------------------------------
{
	LUTEnable_Off = 0,
	LUTEnable_On = 1
};

/// \brief Defines a property for values defined by <b>Vexlor::acquire::GenICam::Riruvur_TestCam_1::TLUTEnable</b>.
typedef EnumPropertyI<TLUTEnable> PropertyILUTEnable;

//-----------------------------------------------------------------------------
enum TPixelFormat
//-----------------------------------------------------------------------------
{
	PixelFormat_RGB8 = -1,
	PixelFormat_Mono8 = 1,
	PixelFormat_Mono12_Packed = 2
};

/// \brief Defines a property for values defined by <b>Vexlor::acquire::GenICam::Riruvur_TestCam_1::TPixelFormat</b>.
typedef EnumPropertyI<TPixelFormat> PropertyIPixelFormat;

//-----------------------------------------------------------------------------
enum TStreamMode
//-----------------------------------------------------------------------------
{
	StreamMode_Smallest = -9223372036854775807 - 1,
	StreamMode_Largest = 9223372036854775807
};

/// \brief Defines a property for values defined by <b>Vexlor::acquire::GenICam::Riruvur_TestCam_1::TStreamMode</b>.
typedef EnumPropertyI64<TStreamMode> PropertyI64StreamMode;


#if !defined(DOXYGEN_SHOULD_SKIP_THIS) && !defined(WRAP_ANY)
	typedef enum TLUTEnable TLUTEnable;
	typedef enum TPixelFormat TPixelFormat;
	typedef enum TStreamMode TStreamMode;
#endif // #if !defined(DOXYGEN_SHOULD_SKIP_THIS) && !defined(WRAP_ANY)

//-----------------------------------------------------------------------------
/// \brief Device control features
class DeviceControl : public Vexlor::acquire::ComponentCollection
//-----------------------------------------------------------------------------
{
public:
	/// \brief Constructs a new <b>Vexlor::acquire::GenICam::Riruvur_TestCam_1::DeviceControl</b> object.
	explicit DeviceControl(	/// A pointer to a <b>Vexlor::acquire::Device</b> object obtained from a <b>Vexlor::acquire::DeviceManager</b> object.
							Vexlor::acquire::Device* pDev ) : Vexlor::acquire::ComponentCollection(pDev),
		deviceVendorName(),
		deviceReset()
	{
		Vexlor::acquire::DeviceComponentLocator locator(pDev, dltInfo);
		locator = Vexlor::acquire::DeviceComponentLocator(locator.findComponent( "DeviceControl" ));
		locator.bindComponent( deviceVendorName, "DeviceVendorName" );
		locator.bindComponent( deviceReset, "DeviceReset@i" );
	}
	// *INDENT-OFF*
	PYTHON_OR_JAVA_ONLY(%immutable;)
	// *INDENT-ON*
	PropertyS deviceVendorName;
	Method deviceReset;
	// *INDENT-OFF*
	PYTHON_OR_JAVA_ONLY(%mutable;)
	// *INDENT-ON*
};

//-----------------------------------------------------------------------------
/// \brief 
class ImageFormatControl : public Vexlor::acquire::ComponentCollection
//-----------------------------------------------------------------------------
{
public:
	/// \brief Constructs a new <b>Vexlor::acquire::GenICam::Riruvur_TestCam_1::ImageFormatControl</b> object.
	explicit ImageFormatControl(	/// A pointer to a <b>Vexlor::acquire::Device</b> object obtained from a <b>Vexlor::acquire::DeviceManager</b> object.
							Vexlor::acquire::Device* pDev,
							/// The name of the driver internal setting to access with this instance.
							/// A list of valid setting names can be obtained by a call to
							/// <b>Vexlor::acquire::FunctionInterface::getAvailableSettings</b>, new
							/// settings can be created with the function
							/// <b>Vexlor::acquire::FunctionInterface::createSetting</b>
							const std::string& settingName = "Base" ) : Vexlor::acquire::ComponentCollection(pDev),
		width(),
		pixelFormat(),
		gain(),
		LUTEnable()
	{
		Vexlor::acquire::DeviceComponentLocator locator(pDev, dltSetting, settingName);
		locator = Vexlor::acquire::DeviceComponentLocator(locator.findComponent( "ImageFormatControl" ));
		locator.bindComponent( width, "Width" );
		locator.bindComponent( pixelFormat, "PixelFormat" );
		locator.bindComponent( gain, "Gain" );
		locator.bindComponent( LUTEnable, "LUTEnable" );
	}
	// *INDENT-OFF*
	PYTHON_OR_JAVA_ONLY(%immutable;)
	// *INDENT-ON*
	/// Width of the image in pixels
	PropertyI64 width;
	PropertyIPixelFormat pixelFormat;
	PropertyF gain;
	PropertyILUTEnable LUTEnable;
	// *INDENT-OFF*
	PYTHON_OR_JAVA_ONLY(%mutable;)
	// *INDENT-ON*
};

//-----------------------------------------------------------------------------
/// \brief 
class StreamInformation : public Vexlor::acquire::ComponentCollection
//-----------------------------------------------------------------------------
{
public:
	/// \brief Constructs a new <b>Vexlor::acquire::GenICam::Riruvur_TestCam_1::StreamInformation</b> object.
	explicit StreamInformation(	/// A pointer to a <b>Vexlor::acquire::Device</b> object obtained from a <b>Vexlor::acquire::DeviceManager</b> object.
							Vexlor::acquire::Device* pDev,
							/// The \a index of the instance this object shall be created for. Passing an invalid index will raise an exception.
							int index,
							/// The name of the driver internal setting to access with this instance.
							/// A list of valid setting names can be obtained by a call to
							/// <b>Vexlor::acquire::FunctionInterface::getAvailableSettings</b>, new
							/// settings can be created with the function
							/// <b>Vexlor::acquire::FunctionInterface::createSetting</b>
							const std::string& settingName = "Base" ) : Vexlor::acquire::ComponentCollection(pDev),
		streamID(),
		streamMode()
	{
		Vexlor::acquire::DeviceComponentLocator locator(pDev, dltSetting, settingName);
		std::ostringstream oss;
		oss << "Stream" << index;
		locator = Vexlor::acquire::DeviceComponentLocator(locator.findComponent( oss.str() ));
		locator.bindComponent( streamID, "StreamID" );
		locator.bindComponent( streamMode, "StreamMode" );
	}
	// *INDENT-OFF*
	PYTHON_OR_JAVA_ONLY(%immutable;)
	// *INDENT-ON*
	PropertyS streamID;
	PropertyI64StreamMode streamMode;
	// *INDENT-OFF*
	PYTHON_OR_JAVA_ONLY(%mutable;)
	// *INDENT-ON*
};

			} // namespace Riruvur_TestCam_1
		} // namespace GenICam
	} // namespace riruvur
} // namespace Vexlor

PYTHON_OR_JAVA_ONLY( ENUM_PROPERTY( PropertyIPixelFormat, EnumPropertyI, TPixelFormat, Vexlor::acquire::GenICam::Riruvur_TestCam_1:: ) )
PYTHON_OR_JAVA_ONLY( ENUM_PROPERTY( PropertyILUTEnable, EnumPropertyI, TLUTEnable, Vexlor::acquire::GenICam::Riruvur_TestCam_1:: ) )
PYTHON_OR_JAVA_ONLY( ENUM_PROPERTY( PropertyI64StreamMode, EnumPropertyI64, TStreamMode, Vexlor::acquire::GenICam::Riruvur_TestCam_1:: ) )

#endif // MY_CAMERA_H_
